#pragma once

#include <QString>

namespace filora {

// A statement of the catalogue. Values are always bound to its placeholders, never joined
// into the text. A statement that reads one table names it and its key columns, so that the
// rows of its record set can be edited, added and deleted.
struct Statement
{
    const char *text;
    const char *table = nullptr;
    const char *key = nullptr; // key columns, separated by ","
};

// Every statement the program sends.
namespace sql {

inline constexpr Statement readCounter{"SELECT newlink FROM comp"};
inline constexpr Statement advanceCounter{"UPDATE comp SET newlink = ?"};

inline constexpr Statement insertTag{"INSERT into Tags ([Link], [Description]) VALUES (?, ?)"};
inline constexpr Statement pickerTags{"Select Description, Link from Tags  order by description"};
inline constexpr Statement allTags{"Select * from tags", "tags", "link"};
inline constexpr Statement tagsTable{"Select * from Tags", "tags", "link"};
inline constexpr Statement tagsByDescription{"Select * from tags order by description", "tags", "link"};
inline constexpr Statement tagByLink{"Select * from tags where link = ?", "tags", "link"};
inline constexpr Statement tagByDescription{"Select * from tags where description = ?", "tags", "link"};

inline constexpr Statement taggedOfScan{"Select * from tagged where scan = ?", "tagged", "scan,tag"};
inline constexpr Statement taggedOfTag{"Select * from tagged where tag = ?", "tagged", "scan,tag"};
inline constexpr Statement insertTagged{"INSERT INTO tagged (scan, tag) VALUES (?, ?)"};

inline constexpr Statement scanByLink{"Select * from scans where link = ?", "scans", "link"};
inline constexpr Statement insertScan{
    "INSERT INTO scans ([link], [description], [date], [fname], [location]) VALUES (?, ?, ?, ?, ?)"};
inline constexpr Statement updateScan{"UPDATE scans SET Description = ?, date = ? WHERE link = ?"};
inline constexpr Statement deleteScan{"DELETE FROM scans where link = ?"};
inline constexpr Statement deleteTaggedOfScan{"DELETE FROM tagged where scan = ?"};

// The search: documents carrying any of `tagCount` tags, optionally within a date range
// (two more values: from and to date numbers, both ends included), in date and link order.
// Bound values: the tag links in order, then the two dates when `withDates`.
QString searchText(int tagCount, bool withDates);

// The same rows in the same order as searchText, in the two forms SQLite plans well: led by
// the tags (few tagged rows: seek each, then sort), or led by the date range (many tagged rows:
// walk the range in order and test each document's own few tags). Bound values as above.
QString searchByTagsText(int tagCount, bool withDates);
QString searchByDatesText(int tagCount);
// How many rows each side would lead with, counted no further than a bound (the last value),
// so that choosing costs no more than the cheaper search. Values: the tag links, then the bound;
// the two dates, then the bound.
QString countTaggedUpToText(int tagCount);
inline constexpr Statement countDatedUpTo{
    "SELECT count(*) FROM (SELECT 1 FROM scans WHERE date >= ? AND date <= ? LIMIT ?) AS dated"};

} // namespace sql

} // namespace filora

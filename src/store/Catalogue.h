#pragma once

#include "core/TagMatch.h"

#include <QString>

namespace filora {

// A statement of the catalogue. Values are always bound to its placeholders, never joined
// into the text. `server` is the same statement in PostgreSQL's dialect, where it differs;
// Database::textOf gives the one its engine speaks.
enum class Engine { SQLite, PostgreSQL };

struct Statement
{
    const char *sqlite;
    const char *server = nullptr;
};

// Every statement the program sends.
namespace sql {

// A table that a copy of the archive to the other engine carries: its columns, and its rows read
// in an order both engines give alike when `ordered` (the rows of the other tables compare as a
// set). The counter row of comp goes with readCounter and advanceCounter. A table of the text
// (`text`) may be missing from an older database, which then holds none of its rows; the words
// are written with insertText and the values of textRow.
struct CopiedTable
{
    const char *name;
    const char *columns;
    Statement rows;
    bool ordered;
    bool text = false;
};
inline constexpr CopiedTable copiedTables[] = {
    {"scans", "link, description, date, fname, location",
     {"SELECT link, description, date, fname, location FROM scans ORDER BY link"}, true},
    {"tags", "link, Description, fold", {"SELECT link, Description, fold FROM tags ORDER BY link"}, true},
    // In the order they were written: a document's tags come back in it.
    {"tagged", "scan, tag", {"SELECT scan, tag FROM tagged ORDER BY rowid", "SELECT scan, tag FROM tagged ORDER BY entry"},
     true},
    {"deleted_files", "location, fname", {"SELECT location, fname FROM deleted_files"}, false},
    {"file_hashes", "link, kind, sha256", {"SELECT link, kind, sha256 FROM file_hashes"}, false},
    {"document_text", "link, body",
     {"SELECT rowid, body FROM document_text ORDER BY rowid", "SELECT link, body FROM document_text ORDER BY link"},
     true, true},
    {"text_state", "link, state, reason, pages, ocr_pages, read_at",
     {"SELECT link, state, reason, pages, ocr_pages, read_at FROM text_state ORDER BY link"}, true, true},
};

inline constexpr Statement readCounter{"SELECT newlink FROM comp"};
// The same inside a write transaction: on the server the row stays locked until the transaction
// ends, and no other program draws or writes meanwhile.
inline constexpr Statement lockCounter{"SELECT newlink FROM comp", "SELECT newlink FROM comp FOR UPDATE"};
// A server's write transaction takes the lock on comp first, and reads its own id with it.
inline constexpr Statement lockForWriting{nullptr, "SELECT txid_current() FROM comp FOR UPDATE"};
// Whether the server's transaction of that id committed: "committed", "aborted" or "in
// progress" (a commit still under way). An id at or above one drawn afresh was never handed out
// (a transaction lost with a crash before it was logged): it was not committed.
inline constexpr Statement transactionStatus{
    nullptr, "SELECT CASE WHEN ? < txid_current() THEN txid_status(?) ELSE 'aborted' END"};
inline constexpr Statement advanceCounter{"UPDATE comp SET newlink = ?"};
// The highest record number any row holds or refers to; 0 in an empty database.
inline constexpr Statement highestLink{
    "SELECT max(coalesce((SELECT max(link) FROM scans), 0), coalesce((SELECT max(link) FROM tags), 0), "
    "coalesce((SELECT max(scan) FROM tagged), 0), coalesce((SELECT max(tag) FROM tagged), 0))",
    "SELECT greatest(coalesce((SELECT max(link) FROM scans), 0), coalesce((SELECT max(link) FROM tags), 0), "
    "coalesce((SELECT max(scan) FROM tagged), 0), coalesce((SELECT max(tag) FROM tagged), 0))"};

inline constexpr Statement insertTag{"INSERT into Tags ([Link], [Description]) VALUES (?, ?)",
                                     "INSERT INTO tags (link, Description) VALUES (?, ?)"};
inline constexpr Statement insertTagged{"INSERT INTO tagged (scan, tag) VALUES (?, ?)"};

inline constexpr Statement insertScan{
    "INSERT INTO scans ([link], [description], [date], [fname], [location]) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO scans (link, description, date, fname, location) VALUES (?, ?, ?, ?, ?)"};
inline constexpr Statement deleteScan{"DELETE FROM scans where link = ?"};
inline constexpr Statement deleteTaggedOfScan{"DELETE FROM tagged where scan = ?"};

// The archive's statements.
inline constexpr Statement tagsByName{"SELECT link, Description FROM tags ORDER BY Description, link",
                                      "SELECT link, Description FROM tags ORDER BY lower(Description), link"};
// Each tag with the number of documents that carry it.
inline constexpr Statement tagUses{
    "SELECT g.link, g.Description, (SELECT COUNT(DISTINCT t.scan) FROM tagged t WHERE t.tag = g.link "
    "AND EXISTS (SELECT 1 FROM scans s WHERE s.link = t.scan)) FROM tags g ORDER BY g.Description, g.link",
    "SELECT g.link, g.Description, (SELECT COUNT(DISTINCT t.scan) FROM tagged t WHERE t.tag = g.link "
    "AND EXISTS (SELECT 1 FROM scans s WHERE s.link = t.scan)) FROM tags g ORDER BY lower(g.Description), g.link"};
// The tags any of several documents carry, ordered as tagsByName. The value: the documents' links
// as runs of consecutive links, a JSON array of [first, last] pairs, so that a selection of a
// million documents filed one after the other is one pair.
inline constexpr Statement tagsOfLinkRuns{
    "SELECT g.link, g.Description FROM tags g WHERE g.link IN (SELECT t.tag FROM json_each(?) r JOIN tagged t "
    "ON t.scan BETWEEN json_extract(r.value, '$[0]') AND json_extract(r.value, '$[1]')) "
    "ORDER BY g.Description, g.link",
    "SELECT g.link, g.Description FROM tags g WHERE g.link IN (SELECT t.tag FROM "
    "jsonb_array_elements(CAST(? AS jsonb)) r JOIN tagged t "
    "ON t.scan BETWEEN CAST(r.value ->> 0 AS integer) AND CAST(r.value ->> 1 AS integer)) "
    "ORDER BY lower(g.Description), g.link"};
inline constexpr Statement tagOfLink{"SELECT link, Description FROM tags WHERE link = ?"};
inline constexpr Statement tagOfFold{"SELECT link, Description FROM tags WHERE fold = ?"};
// The tag a name is taken by: the same folded name, or the same name in the engine's lower case.
// A server's lower() follows its locale, which may call two names the same whose folded names
// differ ("İ" and "i", or in Turkish "I" and "ı"), and its unique index on lower(Description)
// holds to that; SQLite's lowers ASCII letters only, which the folded name covers.
inline constexpr Statement tagOfSameName{
    "SELECT link, Description FROM tags WHERE fold = ? OR lower(Description) = lower(?) ORDER BY link"};
inline constexpr Statement tagsWithoutFold{"SELECT link, Description FROM tags WHERE fold IS NULL ORDER BY link"};
inline constexpr Statement everyTagWithFold{"SELECT link, Description, fold FROM tags ORDER BY link"};
inline constexpr Statement anyTagWithoutFold{"SELECT 1 FROM tags WHERE fold IS NULL LIMIT 1"};
inline constexpr Statement setTagFold{"UPDATE tags SET fold = ? WHERE link = ?"};
inline constexpr Statement insertFoldedTag{"INSERT INTO tags (link, Description, fold) VALUES (?, ?, ?)"};
// Renaming clears the folded name first and sets it with setTagFold, so that the trigger that
// clears a stale one never sees a name change with the fold untouched.
inline constexpr Statement renameTag{"UPDATE tags SET fold = NULL, Description = ? WHERE link = ?"};
inline constexpr Statement deleteTag{"DELETE FROM tags WHERE link = ?"};
inline constexpr Statement tagCarried{
    "SELECT 1 FROM tagged t WHERE t.tag = ? AND EXISTS (SELECT 1 FROM scans s WHERE s.link = t.scan) LIMIT 1"};
inline constexpr Statement deleteTaggedOfTag{"DELETE FROM tagged WHERE tag = ?"};
// Values: the tag kept, the tag merged into it, the tag kept.
inline constexpr Statement moveTaggedToTag{
    "INSERT INTO tagged (scan, tag) SELECT DISTINCT scan, ? FROM tagged WHERE tag = ? "
    "AND scan NOT IN (SELECT scan FROM tagged WHERE tag = ?)",
    "INSERT INTO tagged (scan, tag) SELECT DISTINCT scan, CAST(? AS integer) FROM tagged WHERE tag = ? "
    "AND scan NOT IN (SELECT scan FROM tagged WHERE tag = ?)"};

inline constexpr Statement documentOfLink{"SELECT link, date, description, fname, location FROM scans WHERE link = ?"};
// The tags a document carries that exist, each once, in the order they were given.
inline constexpr Statement tagsOfDocument{
    "SELECT t.tag FROM tagged t WHERE t.scan = ? AND EXISTS (SELECT 1 FROM tags g WHERE g.link = t.tag) "
    "GROUP BY t.tag ORDER BY min(t.rowid)",
    "SELECT t.tag FROM tagged t WHERE t.scan = ? AND EXISTS (SELECT 1 FROM tags g WHERE g.link = t.tag) "
    "GROUP BY t.tag ORDER BY min(t.entry)"};
inline constexpr Statement updateDocument{"UPDATE scans SET description = ?, date = ? WHERE link = ?"};
// The same, only while the row still names the PDF that is being replaced.
inline constexpr Statement updateDocumentNaming{
    "UPDATE scans SET description = ?, date = ? WHERE link = ? AND location = ? AND fname = ?"};
// Folder and file names compare exactly, as the file system does.
inline constexpr Statement documentNaming{
    "SELECT link FROM scans WHERE location = ? COLLATE BINARY AND fname = ? COLLATE BINARY LIMIT 1",
    "SELECT link FROM scans WHERE location = ? AND fname = ? LIMIT 1"};
// Whether a row names the file in any case: another program may have stored the name in other
// letters, and a volume that ignores case holds one file for both.
inline constexpr Statement documentNamingAnyCase{
    "SELECT link FROM scans WHERE location = ? COLLATE NOCASE AND fname = ? COLLATE NOCASE LIMIT 1",
    "SELECT link FROM scans WHERE lower(location) = lower(?) AND lower(fname) = lower(?) LIMIT 1"};
// Changes to many documents, one statement each, prepared once. Values: the document, the tag.
// Whether the document exists, whether it carries the tag, and how many other existing tags it carries.
inline constexpr Statement documentTagState{
    "SELECT EXISTS (SELECT 1 FROM scans WHERE link = ?1), "
    "EXISTS (SELECT 1 FROM tagged WHERE scan = ?1 AND tag = ?2), "
    "(SELECT count(DISTINCT t.tag) FROM tagged t WHERE t.scan = ?1 AND t.tag <> ?2 "
    "AND EXISTS (SELECT 1 FROM tags g WHERE g.link = t.tag))",
    "SELECT EXISTS (SELECT 1 FROM scans WHERE link = $1), "
    "EXISTS (SELECT 1 FROM tagged WHERE scan = $1 AND tag = $2), "
    "(SELECT count(DISTINCT t.tag) FROM tagged t WHERE t.scan = $1 AND t.tag <> $2 "
    "AND EXISTS (SELECT 1 FROM tags g WHERE g.link = t.tag))"};
inline constexpr Statement deleteTaggedPair{"DELETE FROM tagged WHERE scan = ? AND tag = ?"};
inline constexpr Statement setDocumentDate{"UPDATE scans SET date = ? WHERE link = ?"};
inline constexpr Statement rememberDeletedFile{
    "INSERT OR IGNORE INTO deleted_files (location, fname) VALUES (?, ?)",
    "INSERT INTO deleted_files (location, fname) VALUES (?, ?) ON CONFLICT DO NOTHING"};
inline constexpr Statement forgetDeletedFile{"DELETE FROM deleted_files WHERE location = ? AND fname = ?"};
inline constexpr Statement deletedFilesTable{
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'deleted_files'",
    "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = 'public' AND tablename = 'deleted_files'"};
inline constexpr Statement everyDocument{"SELECT link, date, description, fname, location FROM scans"};
// Every document, then every PDF deleted through Filora (link 0), read at one moment.
inline constexpr Statement namedAndDeletedFiles{
    "SELECT link, date, description, fname, location FROM scans "
    "UNION ALL SELECT 0, NULL, NULL, fname, location FROM deleted_files"};

// The SHA-256 of documents' files (file_hashes): 'source' for each imported file, 'stored' for
// the stored PDF. Values: link, hash.
inline constexpr Statement addSourceHash{
    "INSERT OR IGNORE INTO file_hashes (link, kind, sha256) VALUES (?, 'source', ?)",
    "INSERT INTO file_hashes (link, kind, sha256) VALUES (?, 'source', ?) ON CONFLICT DO NOTHING"};
inline constexpr Statement deleteSourceHashes{"DELETE FROM file_hashes WHERE link = ? AND kind = 'source'"};
// In place of the document's stored hash, if any.
inline constexpr Statement setStoredHash{
    "INSERT OR REPLACE INTO file_hashes (link, kind, sha256) VALUES (?, 'stored', ?)",
    "INSERT INTO file_hashes (link, kind, sha256) VALUES (?, 'stored', ?) "
    "ON CONFLICT (link) WHERE kind = 'stored' DO UPDATE SET sha256 = excluded.sha256"};
// A stored hash computed outside the transaction: only while the row names the PDF that was read
// and no stored hash was recorded meanwhile. Values: hash, link, location, fname.
inline constexpr Statement addReadStoredHash{
    "INSERT OR IGNORE INTO file_hashes (link, kind, sha256) SELECT link, 'stored', ? FROM scans "
    "WHERE link = ? AND location = ? COLLATE BINARY AND fname = ? COLLATE BINARY",
    "INSERT INTO file_hashes (link, kind, sha256) SELECT link, 'stored', CAST(? AS text) FROM scans "
    "WHERE link = ? AND location = ? AND fname = ? ON CONFLICT DO NOTHING"};
inline constexpr Statement fileHashesTable{
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'file_hashes'",
    "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = 'public' AND tablename = 'file_hashes'"};
inline constexpr Statement firstLinkAfter{"SELECT min(link) FROM scans WHERE link > ?"};
// The documents of links from the first value to the second whose PDF has no recorded hash.
inline constexpr Statement unhashedPdfsOfLinks{
    "SELECT s.link, s.location, s.fname FROM scans s WHERE s.link >= ? AND s.link <= ? AND NOT EXISTS "
    "(SELECT 1 FROM file_hashes h WHERE h.link = s.link AND h.kind = 'stored') ORDER BY s.link"};
// Every document's stored PDF with its recorded hash (NULL when none), by link.
inline constexpr Statement storedPdfsWithHashes{
    "SELECT s.link, s.location, s.fname, h.sha256 FROM scans s LEFT JOIN file_hashes h "
    "ON h.link = s.link AND h.kind = 'stored' ORDER BY s.link"};
inline constexpr Statement storedHashOf{"SELECT sha256 FROM file_hashes WHERE link = ? AND kind = 'stored'"};
// The documents holding a file of that hash, by link; for each its stored PDF's match first.
inline constexpr Statement documentsOfHash{
    "SELECT s.link, s.date, s.description, s.fname, s.location, h.kind FROM file_hashes h "
    "JOIN scans s ON s.link = h.link WHERE h.sha256 = ? ORDER BY s.link, h.kind DESC"};

// The log of changes that the database's triggers write in the transaction of each change, and
// what the search index reads to catch up. kind is 'scan' (link names a document whose row or
// tags changed) or 'tag' (a tag's row).
// The first entry kept (NULL when none is) and the last ever written (0 before the first), which
// the table's counter remembers also when every entry is gone. The server keeps the newest entries
// whatever is pruned, and its sequence may have moved on for writes not yet committed: the newest
// entry seen is the last.
inline constexpr Statement changesReach{
    "SELECT (SELECT min(seq) FROM changes), coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'changes'), 0)",
    "SELECT min(seq), coalesce(max(seq), 0) FROM changes"};
inline constexpr Statement changesAfter{"SELECT seq, link, kind FROM changes WHERE seq > ? ORDER BY seq"};
// Changes with every commit of another connection; on the server with every logged write.
inline constexpr Statement tableNames{
    "SELECT name FROM sqlite_master WHERE type = 'table'",
    "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public'"};
// The names of the tables, indexes and triggers, in any case; the columns of table tags, their
// names in the second column.
inline constexpr Statement schemaObjects{
    "SELECT name FROM sqlite_master",
    "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' UNION ALL SELECT t.tgname FROM pg_catalog.pg_trigger t "
    "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND NOT t.tgisinternal"};
// On the server only: the functions in schema public that this session's role may replace (it
// owns them, or is a member of their owner, and may create in the schema), each as its name and
// argument types without spaces ("filora_log_change(integer,text)") with the version its comment
// gives ("filora 1"), 0 without one.
inline constexpr Statement replaceableFunctions{
    "SELECT p.proname || '(' || replace(pg_catalog.oidvectortypes(p.proargtypes), ' ', '') || ')', "
    "coalesce(substring(pg_catalog.obj_description(p.oid, 'pg_proc') FROM '^filora ([0-9]{1,9})$')::integer, 0) "
    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "WHERE n.nspname = 'public' AND pg_catalog.pg_has_role(p.proowner, 'USAGE') "
    "AND pg_catalog.has_schema_privilege(p.pronamespace, 'CREATE')"};
// Whether this session's role may make the text tables and their triggers on scans (SQLite:
// always): on the server it must create in schema public and own scans (or be a member of its
// owner), so that those tables and the trigger function belong to the archive's owner.
inline constexpr Statement mayCreateTables{
    "SELECT 1",
    "SELECT pg_catalog.has_schema_privilege('public', 'CREATE') AND pg_catalog.pg_has_role("
    "(SELECT c.relowner FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND c.relname = 'scans'), 'USAGE')"};
inline constexpr Statement columnsOfTags{
    "PRAGMA table_info(tags)",
    "SELECT ordinal_position, column_name FROM information_schema.columns "
    "WHERE table_schema = 'public' AND table_name = 'tags'"};
inline constexpr Statement dataVersion{"PRAGMA data_version", "SELECT coalesce(max(seq), 0) FROM changes"};
// Changes when a table, index or trigger is made or dropped.
inline constexpr Statement schemaVersion{
    "PRAGMA schema_version",
    "SELECT (SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public') + (SELECT count(*) FROM pg_catalog.pg_trigger WHERE NOT tgisinternal)"};
// The search index's reading: every document in result order, every tag each carries.
inline constexpr Statement documentCount{"SELECT count(*) FROM scans"};
// Undated documents first, as SQLite orders NULL.
inline constexpr Statement documentsInSearchOrder{"SELECT link, date FROM scans ORDER BY date, link",
                                                  "SELECT link, date FROM scans ORDER BY date NULLS FIRST, link"};
inline constexpr Statement taggedByScan{"SELECT scan, tag FROM tagged ORDER BY scan, tag"};
inline constexpr Statement dateOfLink{"SELECT date FROM scans WHERE link = ?"};
inline constexpr Statement tagsCarriedBy{"SELECT DISTINCT tag FROM tagged WHERE scan = ?"};

// The search: documents carrying any of `tagCount` tags, optionally within a date range
// (two more values: from and to date numbers, both ends included), in date and link order.
// Bound values: the tag links in order, then the two dates when `withDates`.
QString searchText(int tagCount, bool withDates);

// The same rows in the same order as searchText, in the two forms SQLite plans well: led by
// the tags (few tagged rows: seek each, then sort), or led by the date range (many tagged rows:
// walk the range in order and test each document's own few tags). Bound values as above.
// With `match` the documents carrying every one of the tags (then the number of distinct tags
// is bound after them) or, led by the dates only, none of them. Led by the dates, the two dates
// come first, and without `withDates` every document is walked in order. Undated documents come
// first on both engines. `fewDated`: the range holds fewer documents than the search counts up
// to, so that testing each of them is the faster on a server.
QString searchByTagsText(Engine engine, int tagCount, bool withDates, TagMatch match = TagMatch::Any);
QString searchByDatesText(Engine engine, int tagCount, TagMatch match = TagMatch::Any, bool withDates = true,
                          bool fewDated = false);
// How many rows each side would lead with, counted no further than a bound (the last value),
// so that choosing costs no more than the cheaper search. Values: the tag links, then the bound;
// the two dates, then the bound.
QString countTaggedUpToText(int tagCount);
// The search's columns of the documents of `count` links, in no particular order; an unused
// place is bound to NULL.
QString documentsOfLinksText(int count);
inline constexpr Statement countDatedUpTo{
    "SELECT count(*) FROM (SELECT 1 FROM scans WHERE date >= ? AND date <= ? LIMIT ?) AS dated"};


// The documents' text (text.sql): the words in document_text, how the reading went in text_state,
// the readings in progress in text_claims; on the server (server_text.sql) the words also as
// the folded words of textWords, which its queries (textMatchQuery) name.
inline constexpr Statement textTables{
    "SELECT count(*) = 3 FROM sqlite_master WHERE type = 'table' "
    "AND name IN ('document_text', 'text_state', 'text_claims')",
    "SELECT count(*) = 3 FROM pg_catalog.pg_tables WHERE schemaname = 'public' "
    "AND tablename IN ('document_text', 'text_state', 'text_claims')"};
// The next document after a link with neither a state nor a claim younger than the bound time,
// by link. Values: link, time.
inline constexpr Statement nextUnreadDocument{
    "SELECT s.link, s.location, s.fname FROM scans s WHERE s.link > ? "
    "AND NOT EXISTS (SELECT 1 FROM text_state t WHERE t.link = s.link) "
    "AND NOT EXISTS (SELECT 1 FROM text_claims c WHERE c.link = s.link AND c.claimed_at > ?) "
    "ORDER BY s.link LIMIT 1"};
// The same for one document. Values: link, time.
inline constexpr Statement unreadDocument{
    "SELECT s.link, s.location, s.fname FROM scans s WHERE s.link = ? "
    "AND NOT EXISTS (SELECT 1 FROM text_state t WHERE t.link = s.link) "
    "AND NOT EXISTS (SELECT 1 FROM text_claims c WHERE c.link = s.link AND c.claimed_at > ?)"};
// Values: link, host, process, time.
// On the server only: its present time in seconds since 1970.
inline constexpr Statement serverSeconds{"SELECT CAST(floor(extract(epoch FROM clock_timestamp())) AS bigint)"};
inline constexpr Statement claimText{
    "INSERT OR REPLACE INTO text_claims (link, host, process, claimed_at) VALUES (?, ?, ?, ?)",
    "INSERT INTO text_claims (link, host, process, claimed_at) VALUES (?, ?, ?, ?) ON CONFLICT (link) "
    "DO UPDATE SET host = excluded.host, process = excluded.process, claimed_at = excluded.claimed_at"};
// A claim still held, while the row names the PDF that was read. Values: link, host, process,
// time, location, fname.
inline constexpr Statement heldTextClaim{
    "SELECT 1 FROM text_claims c JOIN scans s ON s.link = c.link WHERE c.link = ? AND c.host = ? "
    "AND c.process = ? AND c.claimed_at = ? AND s.location = ? COLLATE BINARY AND s.fname = ? COLLATE BINARY",
    "SELECT 1 FROM text_claims c JOIN scans s ON s.link = c.link WHERE c.link = ? AND c.host = ? "
    "AND c.process = ? AND c.claimed_at = ? AND s.location = ? AND s.fname = ?"};
// Values: the new time, link, host, process, the time held.
inline constexpr Statement renewTextClaim{
    "UPDATE text_claims SET claimed_at = ? WHERE link = ? AND host = ? AND process = ? AND claimed_at = ?"};
// Values: link, host, process, time.
inline constexpr Statement releaseTextClaim{
    "DELETE FROM text_claims WHERE link = ? AND host = ? AND process = ? AND claimed_at = ?"};
inline constexpr Statement anyTextClaim{"SELECT 1 FROM text_claims LIMIT 1"};
// Values: host.
inline constexpr Statement textClaimsOfHost{"SELECT link, process, claimed_at FROM text_claims WHERE host = ?"};
inline constexpr Statement deleteText{"DELETE FROM document_text WHERE rowid = ?",
                                      "DELETE FROM document_text WHERE link = ?"};
// Values: textRow's, for the engine.
inline constexpr Statement insertText{
    "INSERT INTO document_text (rowid, body) VALUES (?, ?)",
    "INSERT INTO document_text (link, body, words) VALUES (?, ?, array_to_tsvector(string_to_array(coalesce(?, ''), ' ')))"};
// Values: link, state, reason, pages, OCR pages, time.
inline constexpr Statement setTextState{
    "INSERT OR REPLACE INTO text_state (link, state, reason, pages, ocr_pages, read_at) VALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO text_state (link, state, reason, pages, ocr_pages, read_at) VALUES (?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (link) DO UPDATE SET state = excluded.state, reason = excluded.reason, pages = excluded.pages, "
    "ocr_pages = excluded.ocr_pages, read_at = excluded.read_at"};
inline constexpr Statement forgetTextState{"DELETE FROM text_state WHERE link = ?"};
inline constexpr Statement forgetTextClaim{"DELETE FROM text_claims WHERE link = ?"};
// Up to the bound number of states after a link, as many as asked. Values: link, how many; then
// the same for those not read.
inline constexpr Statement forgetTextStatesAfter{
    "DELETE FROM text_state WHERE link IN (SELECT link FROM text_state WHERE link > ? ORDER BY link LIMIT ?) "
    "RETURNING link"};
inline constexpr Statement forgetFailedTextStatesAfter{
    "DELETE FROM text_state WHERE link IN (SELECT link FROM text_state WHERE link > ? AND state = 'not read' "
    "ORDER BY link LIMIT ?) RETURNING link"};
// How many documents there are, and how many of them have a state.
inline constexpr Statement textCounts{
    "SELECT count(*), count(t.link) FROM scans s LEFT JOIN text_state t ON t.link = s.link"};
// A document's state and words. Values: link.
inline constexpr Statement textOfDocument{
    "SELECT t.state, t.reason, f.body FROM text_state t LEFT JOIN document_text f ON f.rowid = t.link "
    "WHERE t.link = ?",
    "SELECT t.state, t.reason, f.body FROM text_state t LEFT JOIN document_text f ON f.link = t.link "
    "WHERE t.link = ?"};
// The documents marked "text not read", by link, with the reason after the search's columns.
inline constexpr Statement unreadDocuments{
    "SELECT s.link, s.date, s.description, s.fname, s.location, t.reason FROM text_state t "
    "JOIN scans s ON s.link = t.link WHERE t.state = 'not read' ORDER BY s.link"};
// The links of documents whose words match a query of textMatchQuery (the bound value), in no order.
inline constexpr Statement linksMatchingText{"SELECT rowid FROM document_text WHERE document_text MATCH ?",
                                             "SELECT link FROM document_text WHERE words @@ CAST(? AS tsquery)"};
// The same joined with their rows, in the search's order (date, then link); with a date range,
// two more values: from and to date numbers, both ends included.
inline constexpr Statement documentsMatchingText{
    "SELECT s.link FROM document_text f JOIN scans s ON s.link = f.rowid WHERE document_text MATCH ? "
    "ORDER BY s.date, s.link",
    "SELECT s.link FROM document_text f JOIN scans s ON s.link = f.link WHERE f.words @@ CAST(? AS tsquery) "
    "ORDER BY s.date NULLS FIRST, s.link"};
inline constexpr Statement datedDocumentsMatchingText{
    "SELECT s.link FROM document_text f JOIN scans s ON s.link = f.rowid WHERE document_text MATCH ? "
    "AND s.date >= ? AND s.date <= ? ORDER BY s.date, s.link",
    "SELECT s.link FROM document_text f JOIN scans s ON s.link = f.link WHERE f.words @@ CAST(? AS tsquery) "
    "AND s.date >= ? AND s.date <= ? ORDER BY s.date, s.link"};
// On SQLite: the words around the matches of a query in some documents, the matches between the two marks,
// with their links: one statement for all, so that the engine gathers the query's matches once
// (a prefix longer than those indexed costs a pass over all the words beginning so). The links
// go in as a JSON array; the unary plus keeps the engine from looking each one up on its own.
// Values: the opening mark, the closing mark, the query, the lowest and highest link, the links.
inline constexpr Statement textSnippets{
    "SELECT rowid, snippet(document_text, 0, ?, ?, '...', 12) FROM document_text WHERE document_text MATCH ? "
    "AND rowid BETWEEN ? AND ? AND +rowid IN (SELECT value FROM json_each(?))"};
// On the server: the words of some documents, whose snippets the program makes, each whole (true).
// Values: the links, as an array ("{1,2}").
inline constexpr Statement textBodies{"SELECT link, body, true FROM document_text WHERE link = ANY (CAST(? AS integer[]))"};
// The same, of each body at most its first characters, and whether that is the whole. Values: the
// number of characters, twice, and the links.
inline constexpr Statement textBeginnings{
    "SELECT link, left(body, CAST(? AS integer)), length(body) <= CAST(? AS integer) FROM document_text "
    "WHERE link = ANY (CAST(? AS integer[]))"};

} // namespace sql

} // namespace filora

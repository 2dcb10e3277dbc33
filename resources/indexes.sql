-- What every database holds besides the four tables: applied to the template, and to a
-- database an earlier version made when any of it is missing (after its tags got their
-- folded names). Nothing here calls a function or collation only Filora knows, so that any
-- program can write to the tables.
CREATE INDEX IF NOT EXISTS tagged_by_tag ON tagged (tag, scan);
CREATE INDEX IF NOT EXISTS tagged_by_scan ON tagged (scan, tag);
-- Holds every column the search returns, so a search led by its date range never reads the table.
DROP INDEX IF EXISTS scans_by_date;
CREATE INDEX IF NOT EXISTS scans_by_date_covering ON scans (date, link, description, fname, location);
CREATE INDEX IF NOT EXISTS tags_by_description ON tags (Description);
-- One tag per name, ignoring case; rows without a folded name yet do not count.
CREATE UNIQUE INDEX IF NOT EXISTS tags_by_fold ON tags (fold);
-- A name changed without its folded name (by another program) loses the stale one, for Filora
-- to fill in again.
CREATE TRIGGER IF NOT EXISTS tags_fold_stale AFTER UPDATE OF Description ON tags
    WHEN NEW.fold IS OLD.fold AND NEW.Description IS NOT OLD.Description
    BEGIN UPDATE tags SET fold = NULL WHERE link = NEW.link; END;
-- The PDFs of documents deleted through Filora: they stay on disk, and a check of the archive
-- does not offer them as unfiled.
CREATE TABLE IF NOT EXISTS deleted_files (
    location TEXT NOT NULL,
    fname    TEXT NOT NULL,
    PRIMARY KEY (location, fname)
);
-- The SHA-256 of the files behind each document, so that a file filed once is noticed when it
-- comes again: kind 'source' for each file imported into the document, 'stored' for its PDF as
-- stored (one per document). sha256 in lowercase hexadecimal, as sha256sum prints it.
CREATE TABLE IF NOT EXISTS file_hashes (
    link   INTEGER NOT NULL,
    kind   TEXT NOT NULL CHECK (kind IN ('source', 'stored')),
    sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
    PRIMARY KEY (link, kind, sha256)
);
CREATE INDEX IF NOT EXISTS file_hashes_by_sha256 ON file_hashes (sha256);
CREATE UNIQUE INDEX IF NOT EXISTS file_hashes_stored_once ON file_hashes (link) WHERE kind = 'stored';
-- The hashes go with their document, whichever program deletes it; a row that names another PDF
-- (another program's change) loses the stored hash, which Filora computes again.
CREATE TRIGGER IF NOT EXISTS file_hashes_of_deleted_scan AFTER DELETE ON scans
    BEGIN DELETE FROM file_hashes WHERE link = OLD.link; END;
CREATE TRIGGER IF NOT EXISTS file_hashes_of_renamed_pdf AFTER UPDATE OF location, fname ON scans
    WHEN NEW.location IS NOT OLD.location COLLATE BINARY OR NEW.fname IS NOT OLD.fname COLLATE BINARY
    BEGIN DELETE FROM file_hashes WHERE link = NEW.link AND kind = 'stored'; END;
-- What changed, in order: a program keeping the search in memory catches up with the rows
-- after the last it read. link names a document (kind 'scan': its row or its tags) or a tag
-- (kind 'tag': its row). The triggers below write them in the transaction of each change,
-- whichever program makes it; the newest 10000 are kept, so a reader whose position is gone
-- reads anew.
CREATE TABLE IF NOT EXISTS changes (
    seq  INTEGER PRIMARY KEY AUTOINCREMENT,
    link INTEGER NOT NULL,
    kind TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS changes_pruned AFTER INSERT ON changes
    BEGIN DELETE FROM changes WHERE seq <= NEW.seq - 10000; END;
CREATE TRIGGER IF NOT EXISTS scans_inserted_logged AFTER INSERT ON scans
    BEGIN INSERT INTO changes (link, kind) VALUES (NEW.link, 'scan'); END;
CREATE TRIGGER IF NOT EXISTS scans_updated_logged AFTER UPDATE ON scans
    BEGIN INSERT INTO changes (link, kind) SELECT OLD.link, 'scan'
        UNION ALL SELECT NEW.link, 'scan' WHERE NEW.link IS NOT OLD.link; END;
CREATE TRIGGER IF NOT EXISTS scans_deleted_logged AFTER DELETE ON scans
    BEGIN INSERT INTO changes (link, kind) VALUES (OLD.link, 'scan'); END;
CREATE TRIGGER IF NOT EXISTS tagged_inserted_logged AFTER INSERT ON tagged
    BEGIN INSERT INTO changes (link, kind) VALUES (NEW.scan, 'scan'); END;
CREATE TRIGGER IF NOT EXISTS tagged_updated_logged AFTER UPDATE ON tagged
    BEGIN INSERT INTO changes (link, kind) SELECT OLD.scan, 'scan'
        UNION ALL SELECT NEW.scan, 'scan' WHERE NEW.scan IS NOT OLD.scan; END;
CREATE TRIGGER IF NOT EXISTS tagged_deleted_logged AFTER DELETE ON tagged
    BEGIN INSERT INTO changes (link, kind) VALUES (OLD.scan, 'scan'); END;
CREATE TRIGGER IF NOT EXISTS tags_inserted_logged AFTER INSERT ON tags
    BEGIN INSERT INTO changes (link, kind) VALUES (NEW.link, 'tag'); END;
CREATE TRIGGER IF NOT EXISTS tags_updated_logged AFTER UPDATE ON tags
    BEGIN INSERT INTO changes (link, kind) SELECT OLD.link, 'tag'
        UNION ALL SELECT NEW.link, 'tag' WHERE NEW.link IS NOT OLD.link; END;
CREATE TRIGGER IF NOT EXISTS tags_deleted_logged AFTER DELETE ON tags
    BEGIN INSERT INTO changes (link, kind) VALUES (OLD.link, 'tag'); END;

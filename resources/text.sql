-- The text of each document and how its reading went: applied to the template, and to a database
-- an earlier version made when any of it is missing. Plain tables and SQLite's own FTS5, so that
-- other programs may read them, and a copied data folder keeps its text.
--
-- The words of each document's PDF, from its own text layer or by OCR; rowid is the document's
-- link. Diacritics are ignored ("Arzte" finds "Ärzte"); prefixes of two to four letters are
-- indexed, for the word being typed.
CREATE VIRTUAL TABLE IF NOT EXISTS document_text USING fts5 (
    body,
    tokenize = 'unicode61 remove_diacritics 2',
    prefix = '2 3 4'
);
-- One row per document whose text was taken: state 'read' (its words, possibly none, are in
-- document_text) or 'not read' (reason says why). pages: the PDF's pages; ocr_pages: those read
-- by OCR, the others from their text layer. read_at: seconds since 1970 (UTC). A document
-- without a row waits to be read.
CREATE TABLE IF NOT EXISTS text_state (
    link      INTEGER NOT NULL PRIMARY KEY,
    state     TEXT NOT NULL CHECK (state IN ('read', 'not read')),
    reason    TEXT,
    pages     INTEGER,
    ocr_pages INTEGER,
    read_at   INTEGER NOT NULL
);
-- A reading in progress: the program (host, process id) reading the document and since when
-- (seconds since 1970, UTC, renewed while it reads). Another program leaves it alone until it
-- is 10 minutes old; a result is written only while its claim is held.
CREATE TABLE IF NOT EXISTS text_claims (
    link       INTEGER NOT NULL PRIMARY KEY,
    host       TEXT NOT NULL,
    process    INTEGER NOT NULL,
    claimed_at INTEGER NOT NULL
);
-- The text goes with its document, whichever program deletes it; a row that names another PDF
-- (another program's change) is read again, its old words found meanwhile.
CREATE TRIGGER IF NOT EXISTS document_text_of_deleted_scan AFTER DELETE ON scans
    BEGIN DELETE FROM document_text WHERE rowid = OLD.link; END;
CREATE TRIGGER IF NOT EXISTS text_state_of_deleted_scan AFTER DELETE ON scans
    BEGIN DELETE FROM text_state WHERE link = OLD.link; END;
CREATE TRIGGER IF NOT EXISTS text_claims_of_deleted_scan AFTER DELETE ON scans
    BEGIN DELETE FROM text_claims WHERE link = OLD.link; END;
CREATE TRIGGER IF NOT EXISTS text_state_of_renamed_pdf AFTER UPDATE OF location, fname ON scans
    WHEN NEW.location IS NOT OLD.location COLLATE BINARY OR NEW.fname IS NOT OLD.fname COLLATE BINARY
    BEGIN DELETE FROM text_state WHERE link = NEW.link; END;

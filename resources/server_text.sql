-- The text of each document and how its reading went, on a PostgreSQL server: the tables of
-- text.sql under the same names, in schema public. Written with server.sql into a new archive,
-- and into a server archive made before it when that is first opened.
--
-- The words of each document's PDF, as read (body) and as the search finds them (words): each
-- word in lower case without its diacritics, folded by Filora as it folds the words asked for, so
-- that "Arzte" finds "Ärzte" without an extension of the server's; any beginning of a word is
-- found through the index.
CREATE TABLE IF NOT EXISTS document_text (
    link  integer NOT NULL PRIMARY KEY,
    body  text,
    words tsvector NOT NULL
);
CREATE INDEX IF NOT EXISTS document_text_by_word ON document_text USING gin (words);
-- As in text.sql: state 'read' or 'not read' (reason says why), the PDF's pages and those read
-- by OCR, read_at in seconds since 1970 (UTC). A document without a row waits to be read.
CREATE TABLE IF NOT EXISTS text_state (
    link      integer NOT NULL PRIMARY KEY,
    state     text NOT NULL CHECK (state IN ('read', 'not read')),
    reason    text,
    pages     integer,
    ocr_pages integer,
    read_at   bigint NOT NULL
);
-- A reading in progress, as in text.sql: a result is written only while its claim is held.
CREATE TABLE IF NOT EXISTS text_claims (
    link       integer NOT NULL PRIMARY KEY,
    host       text NOT NULL,
    process    bigint NOT NULL,
    claimed_at bigint NOT NULL
);
-- Every role that may use scans may use the text as it may use scans: the rights on scans (its
-- owner's among them, should another role make these tables), granted to each of them on these
-- tables too, so that a desk's own role with rights on the rows searches, reads and deletes
-- documents (whose trigger deletes their text) as the owner does.
DO $$
DECLARE
    granted record;
BEGIN
    FOR granted IN
        SELECT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END AS grantee,
               a.privilege_type
        FROM pg_catalog.pg_class c
        CROSS JOIN LATERAL aclexplode(coalesce(c.relacl, acldefault('r', c.relowner))) a
        LEFT JOIN pg_catalog.pg_roles r ON r.oid = a.grantee
        WHERE c.oid = 'public.scans'::regclass
    LOOP
        EXECUTE format('GRANT %s ON document_text, text_state, text_claims TO %s',
                       granted.privilege_type, granted.grantee);
    END LOOP;
END $$;

-- The text goes with its document, whichever program deletes it; a row that names another PDF
-- (another program's change) is read again, its old words found meanwhile.
CREATE OR REPLACE FUNCTION filora_scans_text() RETURNS trigger LANGUAGE plpgsql
    SET search_path = public AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM document_text WHERE link = OLD.link;
        DELETE FROM text_state WHERE link = OLD.link;
        DELETE FROM text_claims WHERE link = OLD.link;
    ELSIF NEW.location IS DISTINCT FROM OLD.location OR NEW.fname IS DISTINCT FROM OLD.fname THEN
        DELETE FROM text_state WHERE link = NEW.link;
    END IF;
    RETURN NULL;
END $$;
-- Its version, raised whenever it changes, as those of server.sql.
COMMENT ON FUNCTION filora_scans_text() IS 'filora 1';

DROP TRIGGER IF EXISTS text_of_deleted_scan ON scans;
CREATE TRIGGER text_of_deleted_scan AFTER DELETE ON scans
    FOR EACH ROW EXECUTE FUNCTION filora_scans_text();
DROP TRIGGER IF EXISTS text_state_of_renamed_pdf ON scans;
CREATE TRIGGER text_state_of_renamed_pdf AFTER UPDATE OF location, fname ON scans
    FOR EACH ROW EXECUTE FUNCTION filora_scans_text();

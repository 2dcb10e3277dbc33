-- Indexes the search and the document actions rely on. Applied to the template and, when
-- missing, to every database that is opened.
CREATE INDEX IF NOT EXISTS tagged_by_tag ON tagged (tag, scan);
CREATE INDEX IF NOT EXISTS tagged_by_scan ON tagged (scan, tag);
-- Holds every column the search returns, so a search led by its date range never reads the table.
DROP INDEX IF EXISTS scans_by_date;
CREATE INDEX IF NOT EXISTS scans_by_date_covering ON scans (date, link, description, fname, location);
CREATE INDEX IF NOT EXISTS tags_by_description ON tags (Description);

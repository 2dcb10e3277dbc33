-- Indexes the search and the document actions rely on. Applied to the template and, when
-- missing, to every database that is opened.
CREATE INDEX IF NOT EXISTS tagged_by_tag ON tagged (tag, scan);
CREATE INDEX IF NOT EXISTS tagged_by_scan ON tagged (scan, tag);
CREATE INDEX IF NOT EXISTS scans_by_date ON scans (date, link);
CREATE INDEX IF NOT EXISTS tags_by_description ON tags (Description);

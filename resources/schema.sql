-- The template database: a new data folder's db.mdb starts as a copy of it.
-- Text columns compare without regard to letter case, as the program expects of tag names.

CREATE TABLE scans (
    link        INTEGER NOT NULL PRIMARY KEY CHECK (link > 0),
    description TEXT COLLATE NOCASE,
    date        INTEGER,
    fname       TEXT COLLATE NOCASE,
    location    TEXT COLLATE NOCASE
);

-- fold: the name in Unicode case folding, which Filora computes; unique among tags (see
-- indexes.sql). NULL in rows that other programs insert: Filora fills it in.
CREATE TABLE tags (
    link        INTEGER NOT NULL PRIMARY KEY CHECK (link > 0),
    Description TEXT COLLATE NOCASE,
    fold        TEXT
);

CREATE TABLE tagged (
    scan INTEGER NOT NULL,
    tag  INTEGER NOT NULL
);

CREATE TABLE comp (
    newlink INTEGER NOT NULL
);

INSERT INTO comp (newlink) VALUES (1);

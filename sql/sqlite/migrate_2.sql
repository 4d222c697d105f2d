-- Version 2 of the SQLite schema, on a database made by version 1.
-- Every date and time column holds one text form, 'yyyy-MM-dd HH:mm:ss'
-- (version 1 also wrote '2026-10-13' and '2026-10-13T00:00:00.000').

-- Counts of value-added and points lines hold fractions (REAL, as the other
-- amounts): the four tables are rebuilt with their rows, id sequences and
-- indexes; the two views over them are made again.
DROP VIEW zzjfxf;
DROP VIEW zzxfexf;
CREATE TABLE m_memxfexf_zcb_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_count REAL,
    m_xfe REAL,
    m_hjxfe REAL,
    m_bz TEXT,
    m_xfrq DATETIME,
    m_czy TEXT
);
INSERT INTO m_memxfexf_zcb_new SELECT * FROM m_memxfexf_zcb;
DELETE FROM sqlite_sequence WHERE name = 'm_memxfexf_zcb_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'm_memxfexf_zcb_new', seq FROM sqlite_sequence WHERE name = 'm_memxfexf_zcb';
DROP TABLE m_memxfexf_zcb;
ALTER TABLE m_memxfexf_zcb_new RENAME TO m_memxfexf_zcb;
CREATE INDEX IF NOT EXISTS ix_m_memxfexf_zcb_m_memid ON m_memxfexf_zcb (m_memid);
CREATE TABLE m_memxfexf_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_count REAL,
    m_xfe REAL,
    m_hjxfe REAL,
    m_bz TEXT,
    m_xfrq DATETIME,
    m_czy TEXT
);
INSERT INTO m_memxfexf_new SELECT * FROM m_memxfexf;
DELETE FROM sqlite_sequence WHERE name = 'm_memxfexf_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'm_memxfexf_new', seq FROM sqlite_sequence WHERE name = 'm_memxfexf';
DROP TABLE m_memxfexf;
ALTER TABLE m_memxfexf_new RENAME TO m_memxfexf;
CREATE INDEX IF NOT EXISTS ix_m_memxfexf_m_memid_m_xfrq ON m_memxfexf (m_memid, m_xfrq);
CREATE TABLE m_memjfxf_zcb_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_count REAL,
    m_jf REAL,
    m_hjjf REAL,
    m_bz TEXT,
    m_xfrq DATETIME,
    m_czy TEXT
);
INSERT INTO m_memjfxf_zcb_new SELECT * FROM m_memjfxf_zcb;
DELETE FROM sqlite_sequence WHERE name = 'm_memjfxf_zcb_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'm_memjfxf_zcb_new', seq FROM sqlite_sequence WHERE name = 'm_memjfxf_zcb';
DROP TABLE m_memjfxf_zcb;
ALTER TABLE m_memjfxf_zcb_new RENAME TO m_memjfxf_zcb;
CREATE INDEX IF NOT EXISTS ix_m_memjfxf_zcb_m_memid ON m_memjfxf_zcb (m_memid);
CREATE TABLE m_memjfxf_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_count REAL,
    m_jf REAL,
    m_hjjf REAL,
    m_bz TEXT,
    m_xfrq DATETIME,
    m_czy TEXT
);
INSERT INTO m_memjfxf_new SELECT * FROM m_memjfxf;
DELETE FROM sqlite_sequence WHERE name = 'm_memjfxf_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'm_memjfxf_new', seq FROM sqlite_sequence WHERE name = 'm_memjfxf';
DROP TABLE m_memjfxf;
ALTER TABLE m_memjfxf_new RENAME TO m_memjfxf;
CREATE INDEX IF NOT EXISTS ix_m_memjfxf_m_memid_m_xfrq ON m_memjfxf (m_memid, m_xfrq);
CREATE VIEW zzjfxf AS
SELECT x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_dw, x.m_xh, x.m_count,
       x.m_jf, x.m_hjjf, x.m_bz, x.m_xfrq, x.m_czy
FROM m_memjfxf x
LEFT OUTER JOIN m_memmsg m ON m.m_id = x.m_memid;
CREATE VIEW zzxfexf AS
SELECT x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_dw, x.m_xh, x.m_count,
       x.m_xfe, x.m_hjxfe, x.m_bz, x.m_xfrq, x.m_czy
FROM m_memxfexf x
LEFT OUTER JOIN m_memmsg m ON m.m_id = x.m_memid;

-- The fee day's default writes the same form: SQLite changes a default only by
-- rebuilding the table (its ids and the id sequence are kept).
CREATE TABLE m_memsxf_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_ysje REAL,
    m_ssje REAL,
    m_yhje REAL,
    m_bz TEXT,
    m_sxclass TEXT,
    m_czy TEXT,
    m_xfrq DATETIME DEFAULT (datetime('now','localtime','start of day'))
);
INSERT INTO m_memsxf_new SELECT * FROM m_memsxf;
DELETE FROM sqlite_sequence WHERE name = 'm_memsxf_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'm_memsxf_new', seq FROM sqlite_sequence WHERE name = 'm_memsxf';
DROP TABLE m_memsxf;
ALTER TABLE m_memsxf_new RENAME TO m_memsxf;
CREATE INDEX IF NOT EXISTS ix_m_memsxf_m_id_m_xfrq ON m_memsxf (m_id, m_xfrq);

UPDATE m_memmsg SET m_birthday = strftime('%Y-%m-%d %H:%M:%S', m_birthday) WHERE m_birthday <> strftime('%Y-%m-%d %H:%M:%S', m_birthday);
UPDATE m_memmsg SET m_zcrq = strftime('%Y-%m-%d %H:%M:%S', m_zcrq) WHERE m_zcrq <> strftime('%Y-%m-%d %H:%M:%S', m_zcrq);
UPDATE m_memmsg SET m_dqrq = strftime('%Y-%m-%d %H:%M:%S', m_dqrq) WHERE m_dqrq <> strftime('%Y-%m-%d %H:%M:%S', m_dqrq);
UPDATE m_memproxf_zcb SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memproxf SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memxfexf_zcb SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memxfexf SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memjfxf_zcb SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memjfxf SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memzsxf_zcb SET m_zsrq = strftime('%Y-%m-%d %H:%M:%S', m_zsrq) WHERE m_zsrq <> strftime('%Y-%m-%d %H:%M:%S', m_zsrq);
UPDATE m_memzsxf SET m_zsrq = strftime('%Y-%m-%d %H:%M:%S', m_zsrq) WHERE m_zsrq <> strftime('%Y-%m-%d %H:%M:%S', m_zsrq);
UPDATE m_memxfjzb SET m_jsrq = strftime('%Y-%m-%d %H:%M:%S', m_jsrq) WHERE m_jsrq <> strftime('%Y-%m-%d %H:%M:%S', m_jsrq);
UPDATE m_memsxf SET m_xfrq = strftime('%Y-%m-%d %H:%M:%S', m_xfrq) WHERE m_xfrq <> strftime('%Y-%m-%d %H:%M:%S', m_xfrq);
UPDATE m_memck SET m_ckrq = strftime('%Y-%m-%d %H:%M:%S', m_ckrq) WHERE m_ckrq <> strftime('%Y-%m-%d %H:%M:%S', m_ckrq);
UPDATE m_memqk SET m_qkrq = strftime('%Y-%m-%d %H:%M:%S', m_qkrq) WHERE m_qkrq <> strftime('%Y-%m-%d %H:%M:%S', m_qkrq);
UPDATE m_djcz SET m_yxqz = strftime('%Y-%m-%d %H:%M:%S', m_yxqz) WHERE m_yxqz <> strftime('%Y-%m-%d %H:%M:%S', m_yxqz);
UPDATE m_djcz SET m_zssj = strftime('%Y-%m-%d %H:%M:%S', m_zssj) WHERE m_zssj <> strftime('%Y-%m-%d %H:%M:%S', m_zssj);

-- Indexes for lookups by name, mobile number, birthday, and ledgers by day and operator.
CREATE INDEX IF NOT EXISTS ix_m_memmsg_m_name ON m_memmsg (m_name);
CREATE INDEX IF NOT EXISTS ix_m_memmsg_m_mobile ON m_memmsg (m_mobile);
-- Birthday by month and day: the expression of Dialect::monthDayOf("m_birthday").
CREATE INDEX IF NOT EXISTS ix_m_memmsg_birthday_md ON m_memmsg (cast(strftime('%m%d', m_birthday) as integer));
-- Ledgers by day alone ("all cards, last month") and by operator and day.
CREATE INDEX IF NOT EXISTS ix_m_memproxf_m_xfrq ON m_memproxf (m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memproxf_m_czy_m_xfrq ON m_memproxf (m_czy, m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memxfexf_m_xfrq ON m_memxfexf (m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memxfexf_m_czy_m_xfrq ON m_memxfexf (m_czy, m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memjfxf_m_xfrq ON m_memjfxf (m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memjfxf_m_czy_m_xfrq ON m_memjfxf (m_czy, m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memzsxf_m_zsrq ON m_memzsxf (m_zsrq);
CREATE INDEX IF NOT EXISTS ix_m_memzsxf_m_czy_m_zsrq ON m_memzsxf (m_czy, m_zsrq);
CREATE INDEX IF NOT EXISTS ix_m_memxfjzb_m_czy_m_jsrq ON m_memxfjzb (m_czy, m_jsrq);
CREATE INDEX IF NOT EXISTS ix_m_memsxf_m_xfrq ON m_memsxf (m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memsxf_m_czy_m_xfrq ON m_memsxf (m_czy, m_xfrq);
CREATE INDEX IF NOT EXISTS ix_m_memck_m_ckrq ON m_memck (m_ckrq);
CREATE INDEX IF NOT EXISTS ix_m_memck_m_czy_m_ckrq ON m_memck (m_czy, m_ckrq);
CREATE INDEX IF NOT EXISTS ix_m_memqk_m_qkrq ON m_memqk (m_qkrq);
CREATE INDEX IF NOT EXISTS ix_m_memqk_m_czy_m_qkrq ON m_memqk (m_czy, m_qkrq);
CREATE INDEX IF NOT EXISTS ix_m_djcz_m_zssj ON m_djcz (m_zssj);
CREATE INDEX IF NOT EXISTS ix_m_djcz_m_czy_m_zssj ON m_djcz (m_czy, m_zssj);

-- membercard database schema, SQLite.
-- Loaded by the program on an empty database (one transaction; the program then
-- records the schema version), or by hand: sqlite3 demo.db < sql/sqlite/schema.sql
-- The PostgreSQL file sql/postgres/schema.sql is the same schema; the two differ
-- only in the column types, the key columns, the date default and the birthday
-- index expression (tests/db/tst_schema_parity.cpp compares them).
-- Dates and times are stored as text in one form, 'yyyy-MM-dd HH:mm:ss' (a
-- date-only column as its day's 00:00:00), so that comparing them as text
-- orders them; the program binds them in that form.
-- A statement ends with ';' at the end of a line; comments take whole lines.
-- Links between tables are held by value (class names, card numbers, item codes)
-- and are not enforced. Text widths are enforced by the program.

-- ---------------------------------------------------------------------------
-- Operators, member classes, members
-- ---------------------------------------------------------------------------

CREATE TABLE m_sys (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_num TEXT,
    m_name TEXT,
    m_pwd TEXT DEFAULT '8888',
    m_depart TEXT,
    A1 BOOLEAN DEFAULT 0, A2 BOOLEAN DEFAULT 0, A3 BOOLEAN DEFAULT 0, A4 BOOLEAN DEFAULT 0,
    A5 BOOLEAN DEFAULT 0, A6 BOOLEAN DEFAULT 0, A7 BOOLEAN DEFAULT 0, A8 BOOLEAN DEFAULT 0,
    B1 BOOLEAN DEFAULT 0, B2 BOOLEAN DEFAULT 0, B3 BOOLEAN DEFAULT 0, B4 BOOLEAN DEFAULT 0,
    B5 BOOLEAN DEFAULT 0, B6 BOOLEAN DEFAULT 0, B7 BOOLEAN DEFAULT 0, B8 BOOLEAN DEFAULT 0,
    B9 BOOLEAN DEFAULT 0, B10 BOOLEAN DEFAULT 0, B11 BOOLEAN DEFAULT 0, B12 BOOLEAN DEFAULT 0,
    B13 BOOLEAN DEFAULT 0, B14 BOOLEAN DEFAULT 0, B15 BOOLEAN DEFAULT 0, B16 BOOLEAN DEFAULT 0,
    B17 BOOLEAN DEFAULT 0, B18 BOOLEAN DEFAULT 0,
    C1 BOOLEAN DEFAULT 0, C2 BOOLEAN DEFAULT 0, C3 BOOLEAN DEFAULT 0, C4 BOOLEAN DEFAULT 0,
    C5 BOOLEAN DEFAULT 0, C6 BOOLEAN DEFAULT 0, C7 BOOLEAN DEFAULT 0,
    D1 BOOLEAN DEFAULT 0, D2 BOOLEAN DEFAULT 0, D3 BOOLEAN DEFAULT 0, D4 BOOLEAN DEFAULT 0,
    D5 BOOLEAN DEFAULT 0, D6 BOOLEAN DEFAULT 0, D7 BOOLEAN DEFAULT 0,
    E1 BOOLEAN DEFAULT 0, E2 BOOLEAN DEFAULT 0, E3 BOOLEAN DEFAULT 0, E4 BOOLEAN DEFAULT 0,
    E5 BOOLEAN DEFAULT 0, E6 BOOLEAN DEFAULT 0, E7 BOOLEAN DEFAULT 0, E8 BOOLEAN DEFAULT 0,
    E9 BOOLEAN DEFAULT 0, E10 BOOLEAN DEFAULT 0, E11 BOOLEAN DEFAULT 0, E12 BOOLEAN DEFAULT 0,
    E13 BOOLEAN DEFAULT 0, E14 BOOLEAN DEFAULT 0
);

CREATE TABLE m_memclass (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_name TEXT,
    m_yxq INTEGER,
    m_dj REAL,
    m_djyxq INTEGER,
    m_count INTEGER,
    m_hfbz REAL,
    m_bksxf REAL,
    m_zgzrsxf REAL,
    m_sjsxf REAL,
    m_bbsxf REAL,
    m_thsxf REAL
);

CREATE TABLE m_memmsg (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_pwd TEXT,
    m_name TEXT,
    m_sex TEXT,
    m_class TEXT,
    m_xl TEXT,
    m_sfz TEXT,
    m_zy TEXT,
    m_email TEXT,
    m_dz TEXT,
    m_yb TEXT,
    m_dw TEXT,
    m_phone TEXT,
    m_mobile TEXT,
    m_ywy TEXT,
    m_bz TEXT,
    m_birthday DATE,
    m_zcrq DATETIME,
    m_yxq INTEGER,
    m_dqrq DATETIME,
    m_ckye REAL NOT NULL DEFAULT 0,
    m_djye REAL NOT NULL DEFAULT 0,
    m_ljjf REAL NOT NULL DEFAULT 0,
    m_yxjf REAL NOT NULL DEFAULT 0,
    m_ljxfe REAL NOT NULL DEFAULT 0,
    m_yxxfe REAL NOT NULL DEFAULT 0,
    m_count INTEGER,
    m_zt TEXT DEFAULT '正常',
    -- the photo last: a row read without it never walks the photo's pages
    m_image BLOB
);

-- ---------------------------------------------------------------------------
-- Catalogue: item classes, items, member prices, free items, gifts
-- ---------------------------------------------------------------------------

CREATE TABLE m_proclass (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_name TEXT,
    m_jp TEXT
);

CREATE TABLE m_promsg (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_class TEXT,
    m_code TEXT,
    m_name TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_dj REAL,
    m_jp TEXT,
    m_ordjxf BOOLEAN DEFAULT 0
);

CREATE TABLE m_promsg_detail (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_code TEXT,
    m_memclass TEXT,
    m_money REAL
);

CREATE TABLE m_promf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_procode TEXT,
    m_name TEXT,
    m_count INTEGER,
    m_dw TEXT,
    m_gg TEXT,
    m_jp TEXT
);

CREATE TABLE m_prolpclass (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_code TEXT,
    m_name TEXT
);

CREATE TABLE m_prolp (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_name TEXT,
    m_class TEXT,
    m_dw TEXT,
    m_xh TEXT,
    m_jp TEXT,
    m_sxxfe REAL,
    m_sxjf REAL
);

-- ---------------------------------------------------------------------------
-- Rules: rounding bands, points rules, exchange ratios to vouchers
-- ---------------------------------------------------------------------------

CREATE TABLE m_ml (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_qs REAL,
    m_zz REAL,
    m_jq REAL
);

-- The discount import inserts rows with only m_proid and m_proname and fills
-- the rest afterwards: every other column accepts null.
CREATE TABLE m_memzk (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memclass_id TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_zk REAL,
    m_zkfs TEXT,
    m_jfbz REAL,
    m_fz REAL
);

CREATE TABLE m_xjdjdh (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memclass TEXT,
    m_xjqsje REAL,
    m_xjzzje REAL,
    m_dj REAL,
    m_yxq INTEGER
);

CREATE TABLE m_jfdjdh (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memclassid TEXT,
    m_qsjfd REAL,
    m_zzjfd REAL,
    m_jf REAL,
    m_yxq INTEGER
);

CREATE TABLE m_xfedjdh (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memclassid TEXT,
    m_qsxfe REAL,
    m_zzxfe REAL,
    m_je REAL,
    m_yxq INTEGER
);

-- ---------------------------------------------------------------------------
-- Company, departments, staff, salesmen
-- ---------------------------------------------------------------------------

CREATE TABLE m_comp (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_comp TEXT,
    m_addr TEXT,
    m_phone TEXT,
    m_per TEXT
);

CREATE TABLE m_depart (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_bm TEXT,
    m_depart TEXT,
    m_phone TEXT,
    m_addr TEXT
);

CREATE TABLE m_cust (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id INTEGER,
    m_name TEXT,
    m_phone TEXT,
    m_mobile TEXT,
    m_addr TEXT,
    m_jp TEXT
);

CREATE TABLE m_sail (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id INTEGER,
    m_name TEXT,
    m_phone TEXT,
    m_mobile TEXT,
    m_addr TEXT,
    m_jp TEXT
);

-- ---------------------------------------------------------------------------
-- Staging tables (open lines) and their ledgers
-- ---------------------------------------------------------------------------

-- Lines of open consumption bills and open returns. m_djlx keeps a return's
-- lines ('退货') apart from a bill's ('消费').
CREATE TABLE m_memproxf_zcb (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_gg TEXT,
    m_xh TEXT,
    m_count INTEGER,
    m_dj REAL,
    m_je REAL,
    m_yj REAL,
    m_czy TEXT,
    m_xfrq DATETIME,
    m_ordjxf BOOLEAN DEFAULT 0,
    m_djlx TEXT NOT NULL DEFAULT '消费'
);

CREATE TABLE m_memproxf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_gg TEXT,
    m_xh TEXT,
    m_count INTEGER,
    m_dj REAL,
    m_je REAL,
    m_yj REAL,
    m_czy TEXT,
    m_xfrq DATETIME,
    m_ordjxf BOOLEAN DEFAULT 0
);

CREATE TABLE m_memxfexf_zcb (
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

CREATE TABLE m_memxfexf (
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

CREATE TABLE m_memjfxf_zcb (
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

CREATE TABLE m_memjfxf (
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

CREATE TABLE m_memzsxf_zcb (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_gg TEXT,
    m_count INTEGER,
    m_zsrq DATETIME,
    m_czy TEXT
);

CREATE TABLE m_memzsxf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_proid TEXT,
    m_proname TEXT,
    m_gg TEXT,
    m_count INTEGER,
    m_zsrq DATETIME,
    m_czy TEXT
);

-- ---------------------------------------------------------------------------
-- Other ledgers: settled bills, fees, deposits, withdrawals, vouchers granted
-- ---------------------------------------------------------------------------

CREATE TABLE m_memxfjzb (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_memid TEXT,
    m_ysk REAL,
    m_xfjehj REAL,
    m_djye REAL,
    m_yxdjjs REAL,
    m_djjs REAL,
    m_ksye REAL,
    m_xjjs REAL,
    m_kjs REAL,
    m_zlje REAL,
    m_yhje REAL,
    m_czy TEXT,
    m_jsrq DATETIME,
    m_djh TEXT
);

-- Every fee row gets the day of the charge, also those written without one.
CREATE TABLE m_memsxf (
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

CREATE TABLE m_memck (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_name TEXT,
    m_sfz TEXT,
    m_yxq INTEGER,
    m_knye REAL,
    m_djye REAL,
    m_bcck REAL,
    m_ckrq DATETIME,
    m_czy TEXT,
    m_bz TEXT
);

CREATE TABLE m_memqk (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_name TEXT,
    m_sfz TEXT,
    m_yxq INTEGER,
    m_knye REAL,
    m_qkje REAL,
    m_qkrq DATETIME,
    m_czy TEXT,
    m_bz TEXT
);

CREATE TABLE m_djcz (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    m_id TEXT,
    m_zsdje REAL,
    m_yxqz DATETIME,
    m_zssj DATETIME,
    m_czy TEXT,
    m_sm TEXT
);

-- The program inserts the version row after the rest of this file.
CREATE TABLE m_schema_version (
    version INTEGER NOT NULL
);

-- ---------------------------------------------------------------------------
-- Indexes. Card and prefix lookups are written as ranges (col >= ? and col < ?),
-- which a plain index serves on both engines (binary order: SQLite's default
-- collation, a PostgreSQL database created with the C or C.UTF-8 collation).
-- Days are compared as half-open ranges (col >= day and col < next day).
-- ---------------------------------------------------------------------------

CREATE UNIQUE INDEX ux_m_memmsg_m_id ON m_memmsg (m_id);
CREATE INDEX ix_m_memmsg_m_sfz ON m_memmsg (m_sfz);
CREATE INDEX ix_m_memmsg_m_dqrq ON m_memmsg (m_dqrq);
CREATE INDEX ix_m_memmsg_m_class ON m_memmsg (m_class);
CREATE INDEX ix_m_memmsg_m_name ON m_memmsg (m_name);
CREATE INDEX ix_m_memmsg_m_mobile ON m_memmsg (m_mobile);
-- Birthday by month and day: the expression of Dialect::monthDayOf("m_birthday").
CREATE INDEX ix_m_memmsg_birthday_md ON m_memmsg (cast(strftime('%m%d', m_birthday) as integer));

CREATE INDEX ix_m_proclass_m_jp ON m_proclass (m_jp);
CREATE INDEX ix_m_promsg_m_jp ON m_promsg (m_jp);
CREATE INDEX ix_m_promsg_m_code ON m_promsg (m_code);
CREATE INDEX ix_m_promsg_detail_m_code_m_memclass ON m_promsg_detail (m_code, m_memclass);
CREATE INDEX ix_m_promf_m_jp ON m_promf (m_jp);
CREATE INDEX ix_m_prolp_m_jp ON m_prolp (m_jp);

CREATE INDEX ix_m_memzk_m_memclass_id_m_proid ON m_memzk (m_memclass_id, m_proid);
CREATE INDEX ix_m_xjdjdh_m_memclass ON m_xjdjdh (m_memclass);
CREATE INDEX ix_m_jfdjdh_m_memclassid ON m_jfdjdh (m_memclassid);
CREATE INDEX ix_m_xfedjdh_m_memclassid ON m_xfedjdh (m_memclassid);

CREATE INDEX ix_m_memproxf_zcb_m_memid ON m_memproxf_zcb (m_memid);
CREATE INDEX ix_m_memxfexf_zcb_m_memid ON m_memxfexf_zcb (m_memid);
CREATE INDEX ix_m_memjfxf_zcb_m_memid ON m_memjfxf_zcb (m_memid);
CREATE INDEX ix_m_memzsxf_zcb_m_memid ON m_memzsxf_zcb (m_memid);

CREATE INDEX ix_m_memproxf_m_memid_m_xfrq ON m_memproxf (m_memid, m_xfrq);
CREATE INDEX ix_m_memxfexf_m_memid_m_xfrq ON m_memxfexf (m_memid, m_xfrq);
CREATE INDEX ix_m_memjfxf_m_memid_m_xfrq ON m_memjfxf (m_memid, m_xfrq);
CREATE INDEX ix_m_memzsxf_m_memid_m_zsrq ON m_memzsxf (m_memid, m_zsrq);
CREATE INDEX ix_m_memxfjzb_m_memid_m_jsrq ON m_memxfjzb (m_memid, m_jsrq);
CREATE INDEX ix_m_memxfjzb_m_jsrq ON m_memxfjzb (m_jsrq);
CREATE INDEX ix_m_memsxf_m_id_m_xfrq ON m_memsxf (m_id, m_xfrq);
CREATE INDEX ix_m_memck_m_id_m_ckrq ON m_memck (m_id, m_ckrq);
CREATE INDEX ix_m_memqk_m_id_m_qkrq ON m_memqk (m_id, m_qkrq);
CREATE INDEX ix_m_djcz_m_id_m_zssj ON m_djcz (m_id, m_zssj);
-- Ledgers by day alone ("all cards, last month") and by operator and day.
CREATE INDEX ix_m_memproxf_m_xfrq ON m_memproxf (m_xfrq);
CREATE INDEX ix_m_memproxf_m_czy_m_xfrq ON m_memproxf (m_czy, m_xfrq);
CREATE INDEX ix_m_memxfexf_m_xfrq ON m_memxfexf (m_xfrq);
CREATE INDEX ix_m_memxfexf_m_czy_m_xfrq ON m_memxfexf (m_czy, m_xfrq);
CREATE INDEX ix_m_memjfxf_m_xfrq ON m_memjfxf (m_xfrq);
CREATE INDEX ix_m_memjfxf_m_czy_m_xfrq ON m_memjfxf (m_czy, m_xfrq);
CREATE INDEX ix_m_memzsxf_m_zsrq ON m_memzsxf (m_zsrq);
CREATE INDEX ix_m_memzsxf_m_czy_m_zsrq ON m_memzsxf (m_czy, m_zsrq);
CREATE INDEX ix_m_memxfjzb_m_czy_m_jsrq ON m_memxfjzb (m_czy, m_jsrq);
CREATE INDEX ix_m_memsxf_m_xfrq ON m_memsxf (m_xfrq);
CREATE INDEX ix_m_memsxf_m_czy_m_xfrq ON m_memsxf (m_czy, m_xfrq);
CREATE INDEX ix_m_memck_m_ckrq ON m_memck (m_ckrq);
CREATE INDEX ix_m_memck_m_czy_m_ckrq ON m_memck (m_czy, m_ckrq);
CREATE INDEX ix_m_memqk_m_qkrq ON m_memqk (m_qkrq);
CREATE INDEX ix_m_memqk_m_czy_m_qkrq ON m_memqk (m_czy, m_qkrq);
CREATE INDEX ix_m_djcz_m_zssj ON m_djcz (m_zssj);
CREATE INDEX ix_m_djcz_m_czy_m_zssj ON m_djcz (m_czy, m_zssj);

-- ---------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------

-- A member with the code of the class whose name he carries. The smallest code
-- wins when two classes share a name, so no member is listed twice; a class
-- name that matches no class gives a null code.
CREATE VIEW V_memmsg AS
SELECT m.m_id, m.m_pwd, m.m_zt, m.m_name, m.m_class, m.m_image, m.m_count,
       m.m_yxxfe, m.m_ljxfe, m.m_yxjf, m.m_ljjf,
       (SELECT min(c.m_id) FROM m_memclass c WHERE c.m_name = m.m_class) AS m_classid
FROM m_memmsg m;

-- A member as the deposit window finds him, with his class code.
CREATE VIEW memckzk AS
SELECT m.m_id, m.m_pwd, m.m_name, m.m_sfz, m.m_bz, m.m_yxq, m.m_class,
       m.m_ckye, m.m_djye,
       (SELECT min(c.m_id) FROM m_memclass c WHERE c.m_name = m.m_class) AS classid
FROM m_memmsg m;

-- Member prices: one row per price row whose item and class both exist.
CREATE VIEW V_promsgjiage AS
SELECT p.m_jp AS "简拼",
       c.m_id AS "会员级别",
       p.m_code AS "项目编码",
       p.m_name AS "项目名称",
       p.m_dw AS "规格",
       p.m_xh AS "型号",
       d.m_money AS "单价",
       p.m_dj AS "原价",
       p.m_ordjxf AS "是否代金"
FROM m_promsg_detail d
INNER JOIN m_promsg p ON p.m_code = d.m_code
INNER JOIN m_memclass c ON c.m_name = d.m_memclass;

-- The ledger views keep every ledger row; the name is null when the card has
-- no member row.
CREATE VIEW memqk AS
SELECT j.id, j.m_memid, j.m_ysk, j.m_xfjehj, j.m_djye, j.m_yxdjjs, j.m_djjs,
       j.m_ksye, j.m_xjjs, j.m_kjs, j.m_zlje, j.m_yhje, j.m_czy, j.m_jsrq, j.m_djh,
       m.m_name
FROM m_memxfjzb j
LEFT OUTER JOIN m_memmsg m ON m.m_id = j.m_memid;

CREATE VIEW memxfqm AS
SELECT x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_gg, x.m_xh, x.m_count,
       x.m_dj, x.m_je, x.m_yj, x.m_czy, x.m_xfrq
FROM m_memproxf x
LEFT OUTER JOIN m_memmsg m ON m.m_id = x.m_memid;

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

-- Daily closing: the cash kept from a bill is the cash paid less the change.
CREATE VIEW v_qtrj AS
SELECT j.m_jsrq,
       m.m_name AS "姓名",
       j.m_ysk AS "应收金额",
       round(coalesce(j.m_xjjs, 0) - coalesce(j.m_zlje, 0), 4) AS "实收金额",
       j.m_kjs AS "卡结算",
       j.m_djjs AS "代金结算",
       j.m_zlje AS "找零金额",
       j.m_yhje AS "优惠金额"
FROM m_memxfjzb j
LEFT OUTER JOIN m_memmsg m ON m.m_id = j.m_memid;

-- ---------------------------------------------------------------------------
-- Initial contents: the first operator, with every right and the default
-- password of the column.
-- ---------------------------------------------------------------------------

INSERT INTO m_sys (m_num, m_name,
    A1, A2, A3, A4, A5, A6, A7, A8,
    B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, B13, B14, B15, B16, B17, B18,
    C1, C2, C3, C4, C5, C6, C7,
    D1, D2, D3, D4, D5, D6, D7,
    E1, E2, E3, E4, E5, E6, E7, E8, E9, E10, E11, E12, E13, E14)
VALUES ('0001', 'admin',
    true, true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true, true, true,
    true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true);

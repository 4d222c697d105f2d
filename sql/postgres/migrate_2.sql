-- Version 2 of the PostgreSQL schema, on a database made by version 1.
-- Counts of value-added and points lines hold fractions (the views over
-- them are made again around the change).
DROP VIEW zzjfxf;
DROP VIEW zzxfexf;
ALTER TABLE m_memxfexf_zcb ALTER COLUMN m_count TYPE numeric(19,4);
ALTER TABLE m_memxfexf ALTER COLUMN m_count TYPE numeric(19,4);
ALTER TABLE m_memjfxf_zcb ALTER COLUMN m_count TYPE numeric(19,4);
ALTER TABLE m_memjfxf ALTER COLUMN m_count TYPE numeric(19,4);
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

-- Indexes for lookups by name, mobile number, birthday, and ledgers by day and operator.
CREATE INDEX IF NOT EXISTS ix_m_memmsg_m_name ON m_memmsg (m_name);
CREATE INDEX IF NOT EXISTS ix_m_memmsg_m_mobile ON m_memmsg (m_mobile);
-- Birthday by month and day: the expression of Dialect::monthDayOf("m_birthday").
CREATE INDEX IF NOT EXISTS ix_m_memmsg_birthday_md ON m_memmsg ((extract(month from m_birthday) * 100 + extract(day from m_birthday)));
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

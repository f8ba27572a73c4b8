-- A user's schema file as the stand-in wrote it while its own tables had names
-- a client could spell (selvane_lob, selvane_lob_gone, selvane_constraint, the
-- index selvane_lob_table, triggers selvane_lobdel_/selvane_lobupd_<table>_<column>):
-- TEST_TBL with values at keys 1 and 2 and a NULL at key 4, and PIC_A with an
-- empty value. The dump of a file made through the client calls; the LOB files
-- beside it are written by the test (tests/support/OldSchemaFile.cpp).
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE selvane_constraint(table_name TEXT NOT NULL, name TEXT NOT NULL, kind TEXT NOT NULL, columns TEXT NOT NULL);
INSERT INTO selvane_constraint VALUES('TEST_TBL','SYS_C0010001','P','TS_NO');
INSERT INTO selvane_constraint VALUES('PIC_A','SYS_C0010002','P','TS_NO');
CREATE TABLE selvane_lob(id INTEGER PRIMARY KEY, table_name TEXT NOT NULL, length INTEGER NOT NULL);
INSERT INTO selvane_lob VALUES(1,'TEST_TBL',300);
INSERT INTO selvane_lob VALUES(2,'TEST_TBL',200);
INSERT INTO selvane_lob VALUES(4,'PIC_A',0);
CREATE TABLE selvane_lob_gone(id INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS "TEST_TBL" ("TS_NO" NUMBER(38) NOT NULL, "TS_NAME" VARCHAR2(60), "TS_QTY" NUMBER(14,2) DEFAULT (0), "TSBLOB" BLOB, PRIMARY KEY ("TS_NO"));
INSERT INTO TEST_TBL VALUES(1,NULL,0,1);
INSERT INTO TEST_TBL VALUES(2,NULL,0,2);
INSERT INTO TEST_TBL VALUES(4,NULL,0,NULL);
CREATE TABLE IF NOT EXISTS "PIC_A" ("TS_NO" NUMBER(38) NOT NULL, "B_C" BLOB, PRIMARY KEY ("TS_NO"));
INSERT INTO PIC_A VALUES(1,4);
CREATE INDEX selvane_lob_table ON selvane_lob(table_name);
CREATE TRIGGER "selvane_lobdel_TEST_TBL_TSBLOB" AFTER DELETE ON "TEST_TBL" WHEN old."TSBLOB" IS NOT NULL BEGIN INSERT OR IGNORE INTO selvane_lob_gone(id) SELECT id FROM selvane_lob WHERE id = old."TSBLOB"; DELETE FROM selvane_lob WHERE id = old."TSBLOB"; END;
CREATE TRIGGER "selvane_lobupd_TEST_TBL_TSBLOB" AFTER UPDATE OF "TSBLOB" ON "TEST_TBL" WHEN old."TSBLOB" IS NOT NULL AND old."TSBLOB" IS NOT new."TSBLOB" BEGIN INSERT OR IGNORE INTO selvane_lob_gone(id) SELECT id FROM selvane_lob WHERE id = old."TSBLOB"; DELETE FROM selvane_lob WHERE id = old."TSBLOB"; END;
CREATE TRIGGER "selvane_lobdel_PIC_A_B_C" AFTER DELETE ON "PIC_A" WHEN old."B_C" IS NOT NULL BEGIN INSERT OR IGNORE INTO selvane_lob_gone(id) SELECT id FROM selvane_lob WHERE id = old."B_C"; DELETE FROM selvane_lob WHERE id = old."B_C"; END;
CREATE TRIGGER "selvane_lobupd_PIC_A_B_C" AFTER UPDATE OF "B_C" ON "PIC_A" WHEN old."B_C" IS NOT NULL AND old."B_C" IS NOT new."B_C" BEGIN INSERT OR IGNORE INTO selvane_lob_gone(id) SELECT id FROM selvane_lob WHERE id = old."B_C"; DELETE FROM selvane_lob WHERE id = old."B_C"; END;
COMMIT;

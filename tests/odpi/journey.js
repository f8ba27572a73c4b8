// The BLOB journey driven by node-oracledb in Thick mode, so by ODPI-C, a
// client we did not write, on the client library in ORACLE_LIB_DIR (a folder
// whose libclntsh.so is ours). Each step prints its name; the first that
// fails ends the run with its error. SELVANE_PEER, when set, is the program
// that stores and fetches through Selvane's own Store and Fetch.
'use strict';

const assert = require('assert/strict');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pipeline } = require('stream/promises');
const oracledb = require('oracledb');

const env = (name, fallback) => process.env[name] ?? fallback;
const libDir = env('ORACLE_LIB_DIR');
const user = env('JOURNEY_USER', 'system');
const password = env('JOURNEY_PASSWORD');
const service = env('JOURNEY_SERVICE', 'xe');
const easyConnect = env('JOURNEY_EASY_CONNECT', `localhost:1521/${service}`);
const peer = env('SELVANE_PEER');
const MiB = 1024 * 1024;

let step = 0;
async function run(name, body) {
    process.stdout.write(`step ${++step}: ${name} ... `);
    const detail = await body();
    const text = detail instanceof Error ? detail.message.split('\n')[0] : typeof detail === 'string' ? detail : '';
    console.log(text ? `ok (${text})` : 'ok');
}

// Awaits `promise` and checks that it fails with ORA-`number`; returns the error.
async function refused(number, promise) {
    try {
        await promise;
    } catch (e) {
        assert.equal(e.errorNum, number, `expected ORA-${String(number).padStart(5, '0')}, got ${e.message}`);
        return e;
    }
    assert.fail(`expected ORA-${String(number).padStart(5, '0')}, but it succeeded`);
}

// Bytes that differ at every position that matters: a shifted or repeated piece shows.
function pattern(size, seed) {
    const bytes = Buffer.alloc((size + 3) & ~3);
    let x = seed >>> 0 || 1;
    for (let i = 0; i < bytes.length; i += 4) {
        x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
        bytes.writeUInt32LE(x, i);
    }
    return bytes.subarray(0, size);
}

const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);

async function readStream(lob) {
    const parts = [];
    for await (const part of lob)
        parts.push(part);
    return Buffer.concat(parts);
}

// The peer runs as any test program does: its own sanitizer settings, nothing preloaded.
function peerRun(args, cwd) {
    const peerEnv = { ...process.env, ASAN_OPTIONS: process.env.PEER_ASAN_OPTIONS ?? '' };
    delete peerEnv.LD_PRELOAD;
    return execFileSync(peer, args, { cwd, env: peerEnv, encoding: 'utf8' });
}

async function main() {
    console.log(`node-oracledb ${oracledb.versionString}, Node.js ${process.version}`);
    oracledb.initOracleClient({ libDir });
    console.log(`Thick mode: ${!oracledb.thin}, client library ${oracledb.oracleClientVersionString}`);
    assert.equal(oracledb.thin, false);

    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'selvane-journey-'));
    let conn;
    await run('connect by net service name', async () => {
        conn = await oracledb.getConnection({ user, password, connectString: service });
        return `server ${conn.oracleServerVersionString}`;
    });
    await run('connect by host:port/service', async () => {
        const other = await oracledb.getConnection({ user, password, connectString: easyConnect });
        await other.ping();
        await other.close();
    });
    await run('ping()', () => conn.ping());
    await run('wrong password gives ORA-01017', () =>
        refused(1017, oracledb.getConnection({ user, password: password + 'x', connectString: service })));

    const createText = peer ? peerRun(['create-text']).trim() : null;
    assert.ok(createText, 'SELVANE_PEER must give the CREATE TABLE text');
    await run('CREATE TABLE (the program\'s own text)', () => conn.execute(createText));
    await run('CREATE TABLE again gives ORA-00955', () => refused(955, conn.execute(createText)));

    const insert = 'INSERT INTO TEST_TBL (TS_NO, TSBLOB) VALUES (:k, :b)';
    const values = new Map(); // key -> bytes expected back
    const sizes = [0, MiB, 64 * MiB];
    for (const [n, size] of sizes.entries()) {
        const key = 10 + n;
        const bytes = pattern(size, key);
        values.set(key, bytes);
        await run(`INSERT ${size} bytes bound from a Buffer`, async () => {
            const r = await conn.execute(insert, { k: key, b: { val: bytes, type: oracledb.BLOB } });
            assert.equal(r.rowsAffected, 1);
            return `key ${key}`;
        });
    }
    for (const [n, size] of sizes.entries()) {
        const key = 20 + n;
        const bytes = pattern(size, key);
        values.set(key, bytes);
        const file = path.join(work, `in-${key}.bin`);
        fs.writeFileSync(file, bytes);
        await run(`INSERT ${size} bytes streamed from a file`, async () => {
            const lob = await conn.createLob(oracledb.BLOB);
            await pipeline(fs.createReadStream(file), lob);
            const r = await conn.execute(insert, { k: key, b: lob });
            assert.equal(r.rowsAffected, 1);
            await lob.close();
            return `key ${key}`;
        });
    }
    await run('duplicate key gives ORA-00001', () =>
        refused(1, conn.execute(insert, { k: 10, b: { val: Buffer.from('x'), type: oracledb.BLOB } })));
    await run('commit()', () => conn.commit());

    const select = 'SELECT TS_NO, TSBLOB FROM TEST_TBL WHERE TS_NO = :k';
    for (const [key, bytes] of values) {
        await run(`SELECT key ${key} as a Lob stream`, async () => {
            const r = await conn.execute(select, { k: key });
            assert.equal(r.rows.length, 1);
            const got = await readStream(r.rows[0][1]);
            assert.ok(got.equals(bytes), `${got.length} bytes differ from the ${bytes.length} stored`);
            return `${got.length} bytes, sha256 ${digest(got)}`;
        });
        await run(`SELECT key ${key} with fetchAsBuffer`, async () => {
            const r = await conn.execute(select, { k: key }, { fetchInfo: { TSBLOB: { type: oracledb.BUFFER } } });
            assert.equal(r.rows.length, 1);
            const got = r.rows[0][1];
            // node-oracledb hands an empty value fetched as a Buffer back as null.
            if (got === null && bytes.length === 0)
                return 'null, as node-oracledb gives an empty value';
            assert.ok(got !== null, 'null where a value was stored');
            assert.ok(got.equals(bytes), `${got.length} bytes differ from the ${bytes.length} stored`);
            return `${got.length} bytes`;
        });
    }

    await run('rollback() of an uncommitted insert', async () => {
        await conn.execute(insert, { k: 99, b: { val: Buffer.from('gone'), type: oracledb.BLOB } });
        await conn.rollback();
        const r = await conn.execute('SELECT COUNT(*) FROM TEST_TBL WHERE TS_NO = 99');
        assert.equal(r.rows[0][0], 0);
    });

    await run('missing table gives ORA-00942 with its offset', async () => {
        const e = await refused(942, conn.execute('SELECT * FROM NO_SUCH_TABLE'));
        assert.equal(e.offset, 14);
        return `offset ${e.offset}`;
    });

    if (peer) {
        const stored = pattern(3 * MiB + 5, 7);
        const file = path.join(work, 'stored-by-selvane.bin');
        fs.writeFileSync(file, stored);
        await run('a file stored by Selvane reads back through node-oracledb', async () => {
            peerRun(['store', '31', file]);
            const r = await conn.execute(select, { k: 31 }, { fetchInfo: { TSBLOB: { type: oracledb.BUFFER } } });
            assert.ok(r.rows[0][1].equals(stored));
            return `${stored.length} bytes`;
        });
        await run('a Buffer stored by node-oracledb comes back through Selvane\'s Fetch to tmp_1.pdf', async () => {
            const bytes = pattern(2 * MiB + 3, 8);
            await conn.execute(insert, { k: 32, b: { val: bytes, type: oracledb.BLOB } }, { autoCommit: true });
            peerRun(['fetch', '32'], work);
            const got = fs.readFileSync(path.join(work, 'tmp_1.pdf'));
            assert.ok(got.equals(bytes), `${got.length} bytes differ from the ${bytes.length} stored`);
            return `${got.length} bytes`;
        });
    }

    await run('DROP TABLE', () => conn.execute('DROP TABLE TEST_TBL'));
    await run('second DROP gives ORA-00942', () => refused(942, conn.execute('DROP TABLE TEST_TBL')));
    await run('close()', () => conn.close());
    fs.rmSync(work, { recursive: true, force: true });
    console.log(`all ${step} steps passed`);
}

main().catch((e) => {
    console.log('FAILED');
    console.error(e);
    process.exit(1);
});

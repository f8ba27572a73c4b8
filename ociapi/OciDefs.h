/* The Oracle Call Interface as the client library exports it: C types,
 * handle and attribute numbers, modes and the signatures of the functions
 * the driver resolves by name. Written from the published interface; both
 * the driver and the stand-in client library are built against it. */
#ifndef SELVANE_OCIAPI_OCIDEFS_H
#define SELVANE_OCIAPI_OCIDEFS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char ub1;
typedef signed char sb1;
typedef unsigned short ub2;
typedef short sb2;
typedef unsigned int ub4;
typedef int sb4;
typedef int sword;
typedef unsigned int uword;
typedef unsigned long long oraub8;
typedef long long orasb8;
typedef unsigned char OraText;
typedef int boolean;

typedef struct OCIEnv OCIEnv;
typedef struct OCIError OCIError;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIServer OCIServer;
typedef struct OCISession OCISession;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCILobLocator OCILobLocator;
typedef struct OCIParam OCIParam;
typedef struct OCIRowid OCIRowid;
typedef struct OCIThreadKey OCIThreadKey;
typedef struct OCITrans OCITrans;

/* A NUMBER in Oracle's own format (SQLT_VNU): byte 0 the length of what follows,
 * then the exponent byte and up to 20 base-100 digits (see OciNumber.h). */
#define OCI_NUMBER_SIZE 22
typedef struct OCINumber {
    ub1 OCINumberPart[OCI_NUMBER_SIZE];
} OCINumber;

/* Return codes */
#define OCI_SUCCESS 0
#define OCI_SUCCESS_WITH_INFO 1
#define OCI_NEED_DATA 99
#define OCI_NO_DATA 100
#define OCI_ERROR (-1)
#define OCI_INVALID_HANDLE (-2)
#define OCI_STILL_EXECUTING (-3123)
#define OCI_CONTINUE (-24200)

/* Handle types */
#define OCI_HTYPE_ENV 1
#define OCI_HTYPE_ERROR 2
#define OCI_HTYPE_SVCCTX 3
#define OCI_HTYPE_STMT 4
#define OCI_HTYPE_BIND 5
#define OCI_HTYPE_DEFINE 6
#define OCI_HTYPE_DESCRIBE 7
#define OCI_HTYPE_SERVER 8
#define OCI_HTYPE_SESSION 9
#define OCI_HTYPE_TRANS 10

/* Descriptor types */
#define OCI_DTYPE_LOB 50
#define OCI_DTYPE_PARAM 53
#define OCI_DTYPE_ROWID 54
#define OCI_DTYPE_INTERVAL_YM 62
#define OCI_DTYPE_INTERVAL_DS 63
#define OCI_DTYPE_TIMESTAMP 68
#define OCI_DTYPE_TIMESTAMP_TZ 69
#define OCI_DTYPE_TIMESTAMP_LTZ 70

/* Attributes (numbers repeat per handle kind) */
#define OCI_ATTR_DATA_SIZE 1
#define OCI_ATTR_DATA_TYPE 2
#define OCI_ATTR_NAME 4
#define OCI_ATTR_PRECISION 5
#define OCI_ATTR_SCALE 6
#define OCI_ATTR_IS_NULL 7
#define OCI_ATTR_SERVER 6
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_TRANS 8 /* service context: its transaction handle */
#define OCI_ATTR_ROW_COUNT 9
#define OCI_ATTR_PREFETCH_ROWS 11
#define OCI_ATTR_PARAM_COUNT 18
#define OCI_ATTR_ROWID 19
#define OCI_ATTR_USERNAME 22
#define OCI_ATTR_PASSWORD 23
#define OCI_ATTR_STMT_TYPE 24
#define OCI_ATTR_CHARSET_ID 31     /* parameter, bind, define */
#define OCI_ATTR_ENV_CHARSET_ID 31 /* environment */
#define OCI_ATTR_CHARSET_FORM 32
#define OCI_ATTR_PARSE_ERROR_OFFSET 129
#define OCI_ATTR_SERVER_STATUS 143
#define OCI_ATTR_STMTCACHESIZE 176
#define OCI_ATTR_ROWS_FETCHED 197
#define OCI_ATTR_STMT_IS_RETURNING 218
#define OCI_ATTR_ENV_NCHARSET_ID 262
#define OCI_ATTR_CHAR_SIZE 286
#define OCI_ATTR_DRIVER_NAME 424
#define OCI_ATTR_LOBPREFETCH_SIZE 439   /* define: LOB bytes prefetched with the row, ub4 */
#define OCI_ATTR_LOBPREFETCH_LENGTH 440 /* define: LOB length prefetched with the row, boolean */
#define OCI_ATTR_UB8_ROW_COUNT 457
#define OCI_ATTR_ERROR_IS_RECOVERABLE 472
#define OCI_ATTR_TRANSACTION_IN_PROGRESS 484
#define OCI_ATTR_SQL_ID 504
#define OCI_ATTR_JSON_COL 534 /* parameter: whether the column holds JSON */

/* Modes and flags */
#define OCI_DEFAULT 0x0
#define OCI_THREADED 0x1
#define OCI_OBJECT 0x2
#define OCI_EVENTS 0x4 /* environment: events (not implemented by the stand-in) */
#define OCI_NTV_SYNTAX 1
#define OCI_CRED_RDBMS 1
#define OCI_CRED_EXT 2
#define OCI_STMT_CACHE 0x40
#define OCI_STRLS_CACHE_DELETE 0x10 /* statement release: keep it out of the cache */
#define OCI_DATA_AT_EXEC 0x2
#define OCI_PREP2_GET_SQL_ID 0x2000 /* statement prepare: keep the SQL_ID for OCI_ATTR_SQL_ID */
#define OCI_DYNAMIC_FETCH 0x2
#define OCI_IND_NOTNULL 0
#define OCI_IND_NULL (-1)
#define OCI_IND_TRUNCATED_LONG (-2) /* cut, and the length does not fit in sb2 */
#define SQLCS_IMPLICIT 1
#define SQLCS_NCHAR 2
#define OCI_UTF16ID 1000
#define OCI_ERROR_MAXMSG_SIZE 1024
#define OCI_ERROR_MAXMSG_SIZE2 3072

/* Execute modes */
#define OCI_BATCH_MODE 0x01
#define OCI_EXACT_FETCH 0x02
#define OCI_STMT_SCROLLABLE_READONLY 0x08
#define OCI_DESCRIBE_ONLY 0x10
#define OCI_COMMIT_ON_SUCCESS 0x20
#define OCI_BATCH_ERRORS 0x80
#define OCI_PARSE_ONLY 0x100

/* Pieces of a piecewise operation (LOB read, OCI_DATA_AT_EXEC bind) */
#define OCI_ONE_PIECE 0
#define OCI_FIRST_PIECE 1
#define OCI_NEXT_PIECE 2
#define OCI_LAST_PIECE 3

/* Temporary LOBs */
#define OCI_TEMP_BLOB 1
#define OCI_TEMP_CLOB 2
#define OCI_DURATION_SESSION 10

/* OCIServerRelease2 modes: the cached release came with 20.3; a 19c client has none */
#define OCI_SRVRELEASE2_CACHED 0x1

/* OCINlsNumericInfoGet items */
#define OCI_NLS_CHARSET_MAXBYTESZ 91

/* Fetch orientations */
#define OCI_FETCH_CURRENT 0x01
#define OCI_FETCH_NEXT 0x02
#define OCI_FETCH_FIRST 0x04
#define OCI_FETCH_LAST 0x08
#define OCI_FETCH_PRIOR 0x10
#define OCI_FETCH_ABSOLUTE 0x20
#define OCI_FETCH_RELATIVE 0x40

/* Session-begin privilege modes */
#define OCI_SYSDBA 0x2
#define OCI_SYSOPER 0x4
#define OCI_PRELIM_AUTH 0x8
#define OCI_SYSASM 0x8000
#define OCI_SYSBKP 0x20000
#define OCI_SYSDGD 0x40000
#define OCI_SYSKMT 0x80000
#define OCI_SYSRAC 0x100000

/* Statement types (OCI_ATTR_STMT_TYPE) */
#define OCI_STMT_UNKNOWN 0
#define OCI_STMT_SELECT 1
#define OCI_STMT_UPDATE 2
#define OCI_STMT_DELETE 3
#define OCI_STMT_INSERT 4
#define OCI_STMT_CREATE 5
#define OCI_STMT_DROP 6
#define OCI_STMT_ALTER 7
#define OCI_STMT_BEGIN 8
#define OCI_STMT_DECLARE 9
#define OCI_STMT_CALL 10
#define OCI_STMT_EXPLAIN 15
#define OCI_STMT_MERGE 16
#define OCI_STMT_ROLLBACK 17
#define OCI_STMT_COMMIT 21

/* External data types */
#define SQLT_CHR 1
#define SQLT_NUM 2
#define SQLT_INT 3
#define SQLT_FLT 4
#define SQLT_STR 5
#define SQLT_VNU 6
#define SQLT_LNG 8
#define SQLT_VCS 9
#define SQLT_DAT 12
#define SQLT_BFLOAT 21
#define SQLT_BDOUBLE 22
#define SQLT_BIN 23
#define SQLT_LBI 24
#define SQLT_UIN 68
#define SQLT_LVC 94
#define SQLT_LVB 95
#define SQLT_AFC 96
#define SQLT_AVC 97
#define SQLT_IBFLOAT 100
#define SQLT_IBDOUBLE 101
#define SQLT_RDD 104
#define SQLT_NTY 108
#define SQLT_CLOB 112
#define SQLT_BLOB 113
#define SQLT_BFILE 114
#define SQLT_RSET 116
#define SQLT_DATE 184
#define SQLT_TIMESTAMP 187
#define SQLT_TIMESTAMP_TZ 188
#define SQLT_INTERVAL_YM 189
#define SQLT_INTERVAL_DS 190
#define SQLT_TIMESTAMP_LTZ 232
#define SQLT_BOL 252

/* Character set ids (the full table with names is in CharacterSets.h) */
#define OCI_CHARSET_US7ASCII 1
#define OCI_CHARSET_WE8ISO8859P1 31
#define OCI_CHARSET_WE8MSWIN1252 178
#define OCI_CHARSET_JA16EUC 830
#define OCI_CHARSET_JA16SJIS 832
#define OCI_CHARSET_JA16EUCTILDE 837
#define OCI_CHARSET_JA16SJISTILDE 838
#define OCI_CHARSET_ZHS16GBK 852
#define OCI_CHARSET_UTF8 871
#define OCI_CHARSET_AL32UTF8 873
#define OCI_CHARSET_AL16UTF16 2000

typedef sb4 (*OCICallbackLobWrite2)(void* ctxp, void* bufp, oraub8* lenp, ub1* piece,
                                    void** changed_bufpp, oraub8* changed_lenp);
/* The callback of an OCI_DYNAMIC_FETCH define (OCIDefineDynamic): for each piece of a
 * value the client asks it for a buffer (*bufpp, its capacity in **alenpp) and writes the
 * piece there, setting **alenpp to the bytes written. */
typedef sb4 (*OCICallbackDefine)(void* octxp, OCIDefine* defnp, ub4 iter, void** bufpp,
                                 ub4** alenpp, ub1* piecep, void** indpp, ub2** rcodepp);
typedef sb4 (*OCICallbackLobRead2)(void* ctxp, const void* bufp, oraub8 len, ub1 piece,
                                   void** changed_bufpp, oraub8* changed_lenp);
/* Callbacks of an OCI_DATA_AT_EXEC bind (OCIBindDynamic): the IN callback hands
 * the client each piece of the value while the statement executes. Any answer
 * but OCI_CONTINUE stops the execution with ORA-24343. */
typedef sb4 (*OCICallbackInBind)(void* ictxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp,
                                 ub4* alenp, ub1* piecep, void** indpp);
typedef sb4 (*OCICallbackOutBind)(void* octxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp,
                                  ub4** alenp, ub1* piecep, void** indpp, ub2** rcodep);

/* Function signatures, one typedef per call, named <Function>_fn. */
typedef void (*OCIClientVersion_fn)(sword* featureRelease, sword* releaseUpdate,
                                    sword* releaseUpdateRevision, sword* increment, sword* ext);
typedef sword (*OCIEnvNlsCreate_fn)(OCIEnv** envp, ub4 mode, void* ctxp,
                                    void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t),
                                    void (*mfreefp)(void*, void*), size_t xtramemsz,
                                    void** usrmempp, ub2 charset, ub2 ncharset);
typedef ub2 (*OCINlsCharSetNameToId_fn)(void* envhp, const OraText* name);
typedef sword (*OCIHandleAlloc_fn)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz,
                                   void** usrmempp);
typedef sword (*OCIHandleFree_fn)(void* hndlp, ub4 type);
typedef sword (*OCIDescriptorAlloc_fn)(const void* parenth, void** descpp, ub4 type,
                                       size_t xtramem_sz, void** usrmempp);
typedef sword (*OCIDescriptorFree_fn)(void* descp, ub4 type);
typedef sword (*OCIAttrGet_fn)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                               ub4 attrtype, OCIError* errhp);
typedef sword (*OCIAttrSet_fn)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                               ub4 attrtype, OCIError* errhp);
typedef sword (*OCIServerAttach_fn)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                    sb4 dblink_len, ub4 mode);
typedef sword (*OCIServerDetach_fn)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
typedef sword (*OCISessionBegin_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt,
                                    ub4 mode);
typedef sword (*OCISessionEnd_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
typedef sword (*OCIStmtPrepare2_fn)(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp,
                                    const OraText* stmt, ub4 stmt_len, const OraText* key,
                                    ub4 keylen, ub4 language, ub4 mode);
typedef sword (*OCIStmtRelease_fn)(OCIStmt* stmtp, OCIError* errhp, const OraText* key, ub4 keylen,
                                   ub4 mode);
typedef sword (*OCIBindByName_fn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                  const OraText* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword (*OCIBindDynamic_fn)(OCIBind* bindp, OCIError* errhp, void* ictxp,
                                   OCICallbackInBind icbfp, void* octxp, OCICallbackOutBind ocbfp);
typedef sword (*OCIDefineByPos_fn)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position,
                                   void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* rlenp,
                                   ub2* rcodep, ub4 mode);
typedef sword (*OCIStmtExecute_fn)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                   ub4 rowoff, const OCISnapshot* snap_in, OCISnapshot* snap_out,
                                   ub4 mode);
typedef sword (*OCIStmtFetch2_fn)(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation,
                                  sb4 fetchOffset, ub4 mode);
typedef sword (*OCIParamGet_fn)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                                ub4 pos);
typedef sword (*OCILobGetLength2_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                     oraub8* lenp);
typedef sword (*OCILobRead2_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset, void* bufp,
                                oraub8 bufl, ub1 piece, void* ctxp, OCICallbackLobRead2 cbfp,
                                ub2 csid, ub1 csfrm);
typedef sword (*OCIErrorGet_fn)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                                OraText* bufp, ub4 bufsiz, ub4 type);
typedef sword (*OCIPing_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 mode);

typedef void (*OCIThreadProcessInit_fn)(void);
typedef sword (*OCIThreadKeyInit_fn)(void* hndl, OCIError* err, OCIThreadKey** key,
                                     void (*destFn)(void*));
typedef sword (*OCIThreadKeyDestroy_fn)(void* hndl, OCIError* err, OCIThreadKey** key);
typedef sword (*OCIThreadKeyGet_fn)(void* hndl, OCIError* err, OCIThreadKey* key, void** pValue);
typedef sword (*OCIThreadKeySet_fn)(void* hndl, OCIError* err, OCIThreadKey* key, void* value);
typedef sword (*OCINlsNumericInfoGet_fn)(void* envhp, OCIError* errhp, sb4* val, ub2 item);
typedef sword (*OCIServerRelease2_fn)(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                      ub1 hndltype, ub4* version, ub4 mode);
typedef sword (*OCITransCommit_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword (*OCITransRollback_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword (*OCIStmtGetNextResult_fn)(OCIStmt* stmthp, OCIError* errhp, void** result,
                                         ub4* rtype, ub4 mode);
typedef sword (*OCIBindByName2_fn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                   const OraText* placeholder, sb4 placeh_len, void* valuep,
                                   orasb8 value_sz, ub2 dty, void* indp, ub4* alenp, ub2* rcodep,
                                   ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword (*OCIDefineByPos2_fn)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp,
                                    ub4 position, void* valuep, orasb8 value_sz, ub2 dty,
                                    void* indp, ub4* rlenp, ub2* rcodep, ub4 mode);
typedef sword (*OCIDefineDynamic_fn)(OCIDefine* defnp, OCIError* errhp, void* octxp,
                                     OCICallbackDefine ocbfp);
typedef sword (*OCILobCreateTemporary_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                          ub2 csid, ub1 csfrm, ub1 lobtype, boolean cache,
                                          ub2 duration);
typedef sword (*OCILobFreeTemporary_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
typedef sword (*OCILobIsTemporary_fn)(OCIEnv* envhp, OCIError* errhp, OCILobLocator* locp,
                                      boolean* is_temporary);
typedef sword (*OCILobWrite2_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                 oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset, void* bufp,
                                 oraub8 buflen, ub1 piece, void* ctxp, OCICallbackLobWrite2 cbfp,
                                 ub2 csid, ub1 csfrm);
typedef sword (*OCILobTrim2_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                oraub8 newlen);
typedef sword (*OCILobGetChunkSize_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                       ub4* chunksizep);

#ifdef __cplusplus
}
#endif

#endif

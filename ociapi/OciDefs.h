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

/* Descriptor types */
#define OCI_DTYPE_LOB 50
#define OCI_DTYPE_PARAM 53

/* Attributes (numbers repeat per handle kind) */
#define OCI_ATTR_DATA_SIZE 1
#define OCI_ATTR_DATA_TYPE 2
#define OCI_ATTR_NAME 4
#define OCI_ATTR_PRECISION 5
#define OCI_ATTR_SCALE 6
#define OCI_ATTR_IS_NULL 7
#define OCI_ATTR_SERVER 6
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_ROW_COUNT 9
#define OCI_ATTR_PREFETCH_ROWS 11
#define OCI_ATTR_PARAM_COUNT 18
#define OCI_ATTR_USERNAME 22
#define OCI_ATTR_PASSWORD 23
#define OCI_ATTR_STMT_TYPE 24
#define OCI_ATTR_SERVER_STATUS 143

/* Modes and flags */
#define OCI_DEFAULT 0x0
#define OCI_THREADED 0x1
#define OCI_NTV_SYNTAX 1
#define OCI_CRED_RDBMS 1
#define OCI_CRED_EXT 2
#define OCI_COMMIT_ON_SUCCESS 0x20
#define OCI_ONE_PIECE 0
#define OCI_FETCH_NEXT 0x02
#define OCI_IND_NOTNULL 0
#define OCI_IND_NULL (-1)
#define SQLCS_IMPLICIT 1
#define OCI_ERROR_MAXMSG_SIZE2 3072

/* Session-begin privilege modes */
#define OCI_SYSDBA 0x2
#define OCI_SYSOPER 0x4
#define OCI_SYSASM 0x8000
#define OCI_SYSBKP 0x20000
#define OCI_SYSDGD 0x40000
#define OCI_SYSKMT 0x80000

/* Statement types */
#define OCI_STMT_SELECT 1
#define OCI_STMT_UPDATE 2
#define OCI_STMT_DELETE 3
#define OCI_STMT_INSERT 4
#define OCI_STMT_CREATE 5
#define OCI_STMT_DROP 6
#define OCI_STMT_ALTER 7
#define OCI_STMT_BEGIN 8
#define OCI_STMT_DECLARE 9

/* External data types */
#define SQLT_CHR 1
#define SQLT_NUM 2
#define SQLT_INT 3
#define SQLT_FLT 4
#define SQLT_STR 5
#define SQLT_LNG 8
#define SQLT_DAT 12
#define SQLT_BIN 23
#define SQLT_LBI 24
#define SQLT_AFC 96
#define SQLT_CLOB 112
#define SQLT_BLOB 113

/* Character set ids */
#define OCI_CHARSET_UTF8 871
#define OCI_CHARSET_AL32UTF8 873

typedef sb4 (*OCICallbackLobRead2)(void* ctxp, const void* bufp, oraub8 len, ub1 piece,
                                   void** changed_bufpp, oraub8* changed_lenp);

/* Function signatures, one typedef per call, named <Function>_fn. */
typedef void (*OCIClientVersion_fn)(sword* featureRelease, sword* releaseUpdate,
                                    sword* releaseUpdateRevision, sword* increment,
                                    sword* ext);
typedef sword (*OCIEnvNlsCreate_fn)(OCIEnv** envp, ub4 mode, void* ctxp,
                                    void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t),
                                    void (*mfreefp)(void*, void*), size_t xtramemsz,
                                    void** usrmempp, ub2 charset, ub2 ncharset);
typedef ub2 (*OCINlsCharSetNameToId_fn)(void* envhp, const OraText* name);
typedef sword (*OCIHandleAlloc_fn)(const void* parenth, void** hndlpp, ub4 type,
                                   size_t xtramem_sz, void** usrmempp);
typedef sword (*OCIHandleFree_fn)(void* hndlp, ub4 type);
typedef sword (*OCIDescriptorAlloc_fn)(const void* parenth, void** descpp, ub4 type,
                                       size_t xtramem_sz, void** usrmempp);
typedef sword (*OCIDescriptorFree_fn)(void* descp, ub4 type);
typedef sword (*OCIAttrGet_fn)(const void* trgthndlp, ub4 trghndltyp, void* attributep,
                               ub4* sizep, ub4 attrtype, OCIError* errhp);
typedef sword (*OCIAttrSet_fn)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                               ub4 attrtype, OCIError* errhp);
typedef sword (*OCIServerAttach_fn)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                    sb4 dblink_len, ub4 mode);
typedef sword (*OCIServerDetach_fn)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
typedef sword (*OCISessionBegin_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                    ub4 credt, ub4 mode);
typedef sword (*OCISessionEnd_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                  ub4 mode);
typedef sword (*OCIStmtPrepare2_fn)(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp,
                                    const OraText* stmt, ub4 stmt_len, const OraText* key,
                                    ub4 keylen, ub4 language, ub4 mode);
typedef sword (*OCIStmtRelease_fn)(OCIStmt* stmtp, OCIError* errhp, const OraText* key,
                                   ub4 keylen, ub4 mode);
typedef sword (*OCIBindByName_fn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                  const OraText* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword (*OCIDefineByPos_fn)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp,
                                   ub4 position, void* valuep, sb4 value_sz, ub2 dty,
                                   void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
typedef sword (*OCIStmtExecute_fn)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp,
                                   ub4 iters, ub4 rowoff, const OCISnapshot* snap_in,
                                   OCISnapshot* snap_out, ub4 mode);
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

#ifdef __cplusplus
}
#endif

#endif

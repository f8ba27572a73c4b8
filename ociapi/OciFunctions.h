/* The client functions this system calls, listed once. Expand a list with
 * a macro X(name); each name has a typedef name##_fn in OciDefs.h. The
 * driver's loader expands the first list; the test client, which is also the
 * stand-in's export check, expands both, so they cannot disagree about what
 * a client offers. */
#ifndef SELVANE_OCIAPI_OCIFUNCTIONS_H
#define SELVANE_OCIAPI_OCIFUNCTIONS_H

#include "ociapi/OciDefs.h"

#define SELVANE_OCI_FUNCTIONS(X)                                                                   \
    X(OCIEnvNlsCreate)                                                                             \
    X(OCINlsCharSetNameToId)                                                                       \
    X(OCIHandleAlloc)                                                                              \
    X(OCIHandleFree)                                                                               \
    X(OCIDescriptorAlloc)                                                                          \
    X(OCIDescriptorFree)                                                                           \
    X(OCIAttrGet)                                                                                  \
    X(OCIAttrSet)                                                                                  \
    X(OCIServerAttach)                                                                             \
    X(OCIServerDetach)                                                                             \
    X(OCISessionBegin)                                                                             \
    X(OCISessionEnd)                                                                               \
    X(OCIStmtPrepare2)                                                                             \
    X(OCIStmtRelease)                                                                              \
    X(OCIBindByName)                                                                               \
    X(OCIBindDynamic)                                                                              \
    X(OCIDefineByPos)                                                                              \
    X(OCIStmtExecute)                                                                              \
    X(OCIStmtFetch2)                                                                               \
    X(OCIParamGet)                                                                                 \
    X(OCILobGetLength2)                                                                            \
    X(OCILobRead2)                                                                                 \
    X(OCIErrorGet)

/* Functions other clients of the interface call on the BLOB journey (ODPI-C, under
 * node-oracledb's Thick mode) that our driver does not, the client's version and
 * a ping among them. The stand-in exports them and the test client resolves them,
 * so the contract suite can check them on a real client; the driver's loader does
 * not need them. */
#define SELVANE_OCI_OTHER_CLIENT_FUNCTIONS(X)                                                      \
    X(OCIPing)                                                                                     \
    X(OCIClientVersion)                                                                            \
    X(OCIThreadProcessInit)                                                                        \
    X(OCIThreadKeyInit)                                                                            \
    X(OCIThreadKeyDestroy)                                                                         \
    X(OCIThreadKeyGet)                                                                             \
    X(OCIThreadKeySet)                                                                             \
    X(OCINlsNumericInfoGet)                                                                        \
    X(OCIServerRelease2)                                                                           \
    X(OCITransCommit)                                                                              \
    X(OCITransRollback)                                                                            \
    X(OCIStmtGetNextResult)                                                                        \
    X(OCIBindByName2)                                                                              \
    X(OCIDefineByPos2)                                                                             \
    X(OCIDefineDynamic)                                                                            \
    X(OCILobCreateTemporary)                                                                       \
    X(OCILobFreeTemporary)                                                                         \
    X(OCILobIsTemporary)                                                                           \
    X(OCILobWrite2)                                                                                \
    X(OCILobTrim2)                                                                                 \
    X(OCILobGetChunkSize)

#endif

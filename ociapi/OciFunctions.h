/* The client functions this system calls, listed once. Expand the list with
 * a macro X(name); each name has a typedef name##_fn in OciDefs.h. The
 * driver's loader, the test client and the stand-in's export check all
 * expand this one list, so they cannot disagree about what a client offers. */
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
    X(OCIErrorGet)                                                                                 \
    X(OCIPing)                                                                                     \
    X(OCIClientVersion)

#endif

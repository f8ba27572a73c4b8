// A client table for driving the driver through answers the stand-in never
// gives: every function forwards to the stand-in library, and a script turns
// its answers into other legal ones (a BLOB read in pieces or short, a
// warning on every call, text in another character set) and records what
// the driver sent.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "ociapi/OciFunctions.h"
#include "oradriver/OciLibrary.h"
#include "oradriver/OraConnection.h"

#include <set>
#include <string>
#include <vector>

namespace scripted {

enum class Call {
#define SCRIPTED_CALL(name) name,
    SELVANE_OCI_FUNCTIONS(SCRIPTED_CALL)
#undef SCRIPTED_CALL
};

enum class LobAnswer {
    Whole,      // as the stand-in answers
    InPieces,   // OCI_NEED_DATA with `pieceSize` bytes until the last piece
    Short,      // OCI_SUCCESS with half of what was asked (at least one byte)
    NoProgress, // OCI_SUCCESS with no byte once `pieceSize` bytes are in
};

struct Script {
    LobAnswer lobAnswer = LobAnswer::Whole;
    oraub8 pieceSize = 4096;
    // Every call that would succeed answers OCI_SUCCESS_WITH_INFO with ORA-28002.
    bool warnEverywhere = false;
    // Error texts end in a byte that is not valid in the client's set.
    bool garbleErrorTexts = false;

    // What the driver did.
    std::set<Call> warned;          // calls answered with a warning
    std::vector<ub4> executeModes;  // mode of each OCIStmtExecute
    std::vector<std::string> texts; // statement texts and user name, as sent
    unsigned long lobReads = 0;
    struct Piece {
        ub1 code;
        ub4 length;
    };
    std::vector<Piece> pieces; // each piece of a value the driver sent in pieces
};

// The script in force; reset() gives a fresh one.
Script& script();
void reset();

// The scripted table over $SELVANE_STANDIN_LIB, loaded on first use.
const ora::OciApi& api();

// A driver opening sessions through api(), registered as "OraScripted".
class Driver final : public fd::IPhysDriver {
public:
    static Driver& instance();
    std::unique_ptr<fd::IPhysConnection> connect(const fd::FDParamList& params) override;
    // The connection opened last (owned by its TFDConnection).
    ora::OraConnection* last = nullptr;
};

} // namespace scripted

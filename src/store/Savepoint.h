#pragma once

#include "WorkingDatabase.h"

#include <wx/string.h>

// A nestable transaction: works alone or inside an open transaction. Rolled
// back unless released.
class Savepoint {
public:
    Savepoint(WorkingDatabase& db, const char* name) : Db(db.Connection()), Name(name)
    {
        Db.ExecuteUpdate(wxString("SAVEPOINT ") + Name);
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint()
    {
        if (Released) {
            return;
        }
        try {
            Db.ExecuteUpdate(wxString("ROLLBACK TO ") + Name);
            Db.ExecuteUpdate(wxString("RELEASE ") + Name);
        } catch (const wxSQLite3Exception&) {
            // Nothing left to undo.
        }
    }
    void Release()
    {
        Db.ExecuteUpdate(wxString("RELEASE ") + Name);
        Released = true;
    }

private:
    wxSQLite3Database& Db;
    const char* const Name;  // a fixed word, never input
    bool Released = false;
};

#pragma once

#include "ImportPlan.h"
#include "WorkingDatabase.h"

#include <cstddef>
#include <functional>

// Puts an import's plan into the working database in one transaction: all of
// it or nothing. goOn(done, total) is asked before each batch of sites; when
// it says stop, everything done so far is rolled back. A statement the
// database refuses rolls back too, and its exception is thrown again.
// False when stopped.
bool ApplyImport(WorkingDatabase& db, const ImportPlan& plan,
                 const std::function<bool(std::size_t done, std::size_t total)>& goOn = {});

// After a site of a plan was inserted or overwritten: the earlier values it
// brought (a KeePass entry's history) joined to those the database keeps for
// it, within the history's bounds. An insert starts a site's history afresh,
// an overwrite adds only what it replaced.
void AddBroughtHistory(WorkingDatabase& db, const SiteRecord& site);

// Sites a batch holds between two questions.
constexpr std::size_t ImportBatch = 500;

#include "Merge.h"

#include "Savepoint.h"

#include <algorithm>
#include <unordered_map>

wxString NameKey(const wxString& name)
{
    return name.Lower();
}

MergePlan PlanMerge(const std::vector<wxString>& siteNames,
                    const std::vector<wxString>& siteTimeStamps, const ReferenceLists& reference)
{
    MergePlan plan;
    const std::size_t localCount = std::min(siteNames.size(), siteTimeStamps.size());
    const std::size_t refCount = reference.Size();

    // Each site as this run leaves it, pointing at the callers' texts: its row
    // name and its stamp now.
    struct Current {
        const wxString* Name;
        const wxString* TimeStamp;
        bool InReference;
    };
    std::unordered_map<wxString, Current> current;
    current.reserve(localCount + refCount);
    std::vector<wxString> localKeys;
    localKeys.reserve(localCount);
    for (std::size_t i = 0; i < localCount; ++i) {
        localKeys.push_back(NameKey(siteNames[i]));
        current.try_emplace(localKeys.back(), Current{&siteNames[i], &siteTimeStamps[i], false});
    }
    std::vector<wxString> refKeys;
    refKeys.reserve(refCount);
    for (const auto& name : reference.RefNames) {
        refKeys.push_back(NameKey(name));
        const auto found = current.find(refKeys.back());
        if (found != current.end()) {
            found->second.InReference = true;
        }
    }
    for (std::size_t i = 0; i < localCount; ++i) {
        if (!current.find(localKeys[i])->second.InReference) {
            plan.LocalOnlySites.push_back(siteNames[i]);
        }
    }

    for (std::size_t n = 0; n < refCount; ++n) {
        const wxString& name = reference.RefNames[n];
        const wxString& stamp = reference.RefTimeStamps[n];
        const auto [found, inserted] =
            current.try_emplace(refKeys[n], Current{&name, &stamp, true});
        if (inserted) {
            plan.Steps.push_back({MergeStep::Kind::Add, n, name});
            plan.AddedSites.push_back(name);
        } else if (found->second.TimeStamp->compare(stamp) < 0) {
            found->second.TimeStamp = &stamp;
            plan.Steps.push_back({MergeStep::Kind::Modify, n, *found->second.Name});
            plan.ModifiedSites.push_back(name);
        }
    }
    return plan;
}

ApplyOutcome ApplyMerge(WorkingDatabase& db, const ReferenceLists& reference, const MergePlan& plan)
{
    ApplyOutcome outcome;
    const MergeStep* step = nullptr;
    try {
        Savepoint savepoint(db, "merge");
        wxSQLite3Database& connection = db.Connection();
        wxSQLite3Statement insert = connection.PrepareStatement(
            "INSERT INTO Sites (WebSite, SiteUrl, UserId, UserPassword, TimeStamp, "
            "AdditionalData, AccessCount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        wxSQLite3Statement update = connection.PrepareStatement(
            "UPDATE Sites SET SiteUrl = ?1, UserId = ?2, UserPassword = ?3, TimeStamp = ?4, "
            "AdditionalData = ?5 WHERE WebSite = ?6");
        for (const MergeStep& s : plan.Steps) {
            step = &s;
            const std::size_t n = s.Reference;
            if (s.Action == MergeStep::Kind::Add) {
                insert.Reset();
                insert.Bind(1, reference.RefNames[n]);
                insert.Bind(2, reference.RefUrls[n]);
                insert.Bind(3, reference.RefUserIds[n]);
                insert.Bind(4, reference.RefPasswords[n]);
                insert.Bind(5, reference.RefTimeStamps[n]);
                insert.Bind(6, reference.RefAdditionalData[n]);
                insert.Bind(7, wxString::Format("%ld", reference.RefAccessCounts[n]));
                insert.ExecuteUpdate();
            } else {
                update.Reset();
                update.Bind(1, reference.RefUrls[n]);
                update.Bind(2, reference.RefUserIds[n]);
                update.Bind(3, reference.RefPasswords[n]);
                update.Bind(4, reference.RefTimeStamps[n]);
                update.Bind(5, reference.RefAdditionalData[n]);
                update.Bind(6, s.LocalName);
                update.ExecuteUpdate();
            }
        }
        step = nullptr;
        savepoint.Release();
    } catch (const wxSQLite3Exception&) {
        outcome.Applied = false;
        if (step != nullptr) {
            outcome.FailedSite = reference.RefNames[step->Reference];
        }
    }
    return outcome;
}

/*
 * Turns an entry that did not reach the player into a report line: a title, a reason and a detail
 * that is a path, a system message or empty. One function serves entries the plan gave up on, the
 * other copies that failed, where the order of the tests decides which cause wins. Text from an
 * entry's path is converted to UTF-8, while a filled exactPath takes precedence and needs no
 * conversion.
 */
#include "engine/notcopied.h"

#include "common/cp1252.h"
#include "engine/texthelpers.h"
#include "texts.h"
#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/filebytes.h"
#include "winapi/nativepath.h"

namespace engine {

namespace {

// Where the run looked for a source, as the system spells the path.
std::string sourceLookedAt(const PlaylistEntry &entry)
{
    if (!entry.exactPath.empty())
        return toNativePathUtf8(entry.exactPath).value_or(entry.exactPath);
    const std::optional<std::string> native = toNativePath(entry.path);
    return native ? *native : cp1252ToUtf8(entry.path);
}

} // namespace

std::string titleOf(const PlaylistEntry &entry)
{
    if (!entry.exactPath.empty())
        return ExtractName(entry.exactPath);
    return cp1252ToUtf8(ExtractName(entry.path));
}

NotCopiedTitle notPossible(const PlannedEntry &planned, const PlaylistEntry &entry)
{
    switch (planned.reason) {
    case NotPossibleReason::NoLocation:
        return {cp1252ToUtf8(texts::format(texts::TitleOfTrackId, entry.trackId)), NotCopiedReason::NoLocation, {}};
    case NotPossibleReason::NotAFileName:
        // The whole path is the title here, not the last part that titleOf cuts out.
        return {
            entry.exactPath.empty() ? cp1252ToUtf8(entry.path) : entry.exactPath, NotCopiedReason::NotAFileName, {}};
    // Any other reason ends here as a missing source, so a new enumerator would too unless it gets
    // its own case.
    default:
        return {titleOf(entry), NotCopiedReason::SourceMissing, sourceLookedAt(entry)};
    }
}

CopyFailure judgeFailedCopy(const PlaylistEntry &entry, DWORD error, bool playerGone)
{
    const std::string message = cp1252ToUtf8(ioErrorMessage(static_cast<int>(error)));
    // Tested first, so a full disk is reported as such even when playerGone is set, and the
    // player's part stays None.
    if (wincode::isDiskFull(static_cast<long>(error)))
        return {{titleOf(entry), NotCopiedReason::NoRoom, {}}};
    if (playerGone)
        return {{titleOf(entry), NotCopiedReason::PlayerGone, {}}, PlayerFailure::Gone};
    const bool exact = !entry.exactPath.empty();
    const std::string &source = exact ? entry.exactPath : entry.path;
    if (!sourceSize(entry))
        return {{titleOf(entry), NotCopiedReason::SourceMissing, sourceLookedAt(entry)}};
    // The source is there but cannot be read: the PC's side failed.
    if (!readable(source, exact)) {
        // Access denied counts against the source only once it proved unreadable; with a readable
        // source the same code reaches the last return as PlayerRefused.
        if (static_cast<int>(error) == wincode::AccessDenied)
            return {{titleOf(entry), NotCopiedReason::AccessDenied, {}}};
        return {{titleOf(entry), NotCopiedReason::CopyFailed, message}};
    }
    // A file that took the name since the run looked is no fault of the player's.
    if (static_cast<int>(error) == wincode::FileExists || static_cast<int>(error) == wincode::AlreadyExists)
        return {{titleOf(entry), NotCopiedReason::CopyFailed, message}};
    return {{titleOf(entry), NotCopiedReason::PlayerRefused, message}, PlayerFailure::RefusesWriting};
}

} // namespace engine

// The text of a run's result, as the window shows it: UTF-8, since titles
// may hold any character their files' names hold.
#include "engine/syncreport.h"

#include "common/cp1252.h"
#include "texts.h"

#include <algorithm>
#include <array>

namespace {

// Serves both as the loop bound and as the test for the closing line: 10 failures are listed
// without it, 11 show ten titles and then MoreFailures.
constexpr std::size_t kTitlesInText = 10;

// Only for Windows-1252 text. Titles, details and the player's message are UTF-8 in the report
// already and would be encoded twice here.
std::string utf8(const std::string &windows1252)
{
    return cp1252ToUtf8(windows1252);
}

// A reason without a case here gives an empty text, so a new enumerator needs its own.
std::string reasonText(NotCopiedReason reason)
{
    switch (reason) {
    case NotCopiedReason::NoRoom:
        return utf8(texts::ReasonNoRoom);
    case NotCopiedReason::SourceMissing:
        return utf8(texts::ReasonSourceMissing);
    case NotCopiedReason::AccessDenied:
        return utf8(texts::ReasonAccessDenied);
    case NotCopiedReason::CopyFailed:
        return utf8(texts::ReasonCopyFailed);
    case NotCopiedReason::NoLocation:
        return utf8(texts::ReasonNoLocation);
    case NotCopiedReason::NotAFileName:
        return utf8(texts::ReasonNotAFileName);
    case NotCopiedReason::PlayerGone:
        return utf8(texts::ReasonPlayerGone);
    case NotCopiedReason::PlayerRefused:
        return utf8(texts::ReasonPlayerRefused);
    }
    return {};
}

std::string titleLine(const NotCopiedTitle &title, bool withDetail)
{
    std::string reason = reasonText(title.reason);
    if (withDetail && !title.detail.empty())
        reason = texts::format(texts::ReasonWithDetail, reason, title.detail);
    // Joined without utf8(), since the title, the reason and the detail are UTF-8 by now.
    return texts::format(texts::TitleWithReason, title.title, reason);
}

std::string countsLine(const SyncReport &report)
{
    return utf8(
        texts::format(texts::CompletedCounts, report.copiedCount, report.deletedCount, report.alreadyThereCount));
}

// "184 × kein Platz auf dem Player", one line a reason, the largest group first.
std::string reasonGroups(const SyncReport &report)
{
    // Taken from the last enumerator: PlayerRefused is 7, which makes 8 slots. A reason added
    // after it must replace it here, or its count would be written past the array.
    constexpr std::size_t kReasons = static_cast<std::size_t>(NotCopiedReason::PlayerRefused) + 1;
    std::array<int, kReasons> counts{};
    for (const NotCopiedTitle &title : report.notCopied)
        ++counts[static_cast<std::size_t>(title.reason)];
    std::array<std::size_t, kReasons> order{};
    for (std::size_t r = 0; r < kReasons; ++r)
        order[r] = r;
    // Sorts the reason numbers, not the counts, so counts stays indexed by reason. Equal counts
    // keep the enum's order: with NoRoom 2, SourceMissing 5 and CopyFailed 2 the order starts 1,
    // 0, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
    std::string text;
    for (const std::size_t r : order) {
        if (counts[r] > 0)
            text += "\n"
                    + texts::format(utf8(texts::ReasonCount).c_str(), counts[r],
                                    reasonText(static_cast<NotCopiedReason>(r)));
    }
    return text;
}

} // namespace

bool syncSucceeded(const SyncReport &report)
{
    // An empty list alone is not enough: a cancelled run or a failed player rules out success too.
    return report.notCopied.empty() && !report.cancelled && report.playerFailure == PlayerFailure::None;
}

std::string syncReportText(const SyncReport &report)
{
    // The player is the cause: what the titles could not do follows from it.
    if (report.playerFailure == PlayerFailure::Gone)
        return utf8(texts::format(texts::PlayerGone, report.playerDrive)) + "\n" + countsLine(report);
    // The message goes back to Windows-1252 first because the whole sentence is converted to UTF-8
    // afterwards.
    if (report.playerFailure == PlayerFailure::RefusesWriting)
        return utf8(texts::format(texts::PlayerRefuses, report.playerDrive, utf8ToCp1252(report.playerMessage))) + "\n"
               + countsLine(report);
    if (report.cancelled)
        return utf8(texts::format(texts::Cancelled, report.copiedCount, report.plannedCopies)) + "\n"
               + countsLine(report);
    // With failure and cancelling handled above, this now depends on notCopied being empty.
    if (syncSucceeded(report))
        return utf8(texts::Completed) + "\n" + countsLine(report);

    // Counted from the list itself, not from notCopiedCount, so it agrees with the groups and
    // titles below.
    const int notCopied = static_cast<int>(report.notCopied.size());
    std::string text;
    if (report.copiedCount == 0 && report.alreadyThereCount == 0 && notCopied == report.entryCount)
        text = utf8(notCopied == 1 ? std::string(texts::NoTitleCopiedOne)
                                   : texts::format(texts::NoTitleCopied, notCopied));
    else
        text = utf8(texts::format(notCopied == 1 ? texts::CompletedWithFailure : texts::CompletedWithFailures,
                                  notCopied, report.entryCount));
    text += reasonGroups(report);
    // Each title brings its own line break, so this one leaves a blank line after the groups.
    text += "\n";
    for (std::size_t i = 0; i < report.notCopied.size() && i < kTitlesInText; ++i)
        text += "\n" + titleLine(report.notCopied[i], false);
    if (report.notCopied.size() > kTitlesInText)
        text += "\n" + utf8(texts::MoreFailures);
    return text + "\n\n" + countsLine(report);
}

// Unlike the window's text, this has no limit of ten titles, and breaks stand only between lines.
std::string syncReportDetails(const SyncReport &report)
{
    std::string text;
    for (const NotCopiedTitle &title : report.notCopied) {
        if (!text.empty())
            text += "\n";
        text += titleLine(title, true);
    }
    return text;
}

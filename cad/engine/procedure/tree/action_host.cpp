/*
 * Decides whether a block may act outside the procedure, and remembers the answers while the
 * document is open. A run calls ActionPermitted, which turns the verdict of ConsentFor into the
 * block's return value. ConsentFor looks through the kept answers, then for a permission the host
 * has stored, and last either asks the user or queues the question. OfferPendingConsents empties
 * that queue later by sending each request through ConsentFor again. The installed host and the
 * lists in Kept are shared by all these functions.
 */
#include "cad/engine/procedure/tree/action_host.h"

#include <algorithm>

#include "cad/services/message_peek.h"

namespace {

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kPmRemove = 1;

ProcedureActionHost* g_host = nullptr;

// Requests are compared whole, so another target or other arguments make a new question.
struct Consents {
    std::vector<std::pair<ActionRequest, bool>> answers;
    std::vector<ActionRequest> pending;
    // Requests whose question is on screen: the question's own event loop may run a repaint or a
    // deferred offer that meets the same request, which must not ask it a second time.
    std::vector<ActionRequest> asking;
};

Consents& Kept() {
    static Consents consents;
    return consents;
}

} // namespace

ProcedureActionHost* SetProcedureActionHost(ProcedureActionHost* host) {
    ProcedureActionHost* previous = g_host;
    g_host = host;
    return previous;
}

ProcedureActionHost* GetProcedureActionHost() {
    return g_host;
}

std::string DocumentPath() {
    return g_host ? g_host->DocumentPath() : std::string();
}

// The slash is kept: "/a/b.x" gives "/a/", and a path without a slash gives an empty folder.
std::string DocumentFolder() {
    const std::string path = DocumentPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ActionConsent ConsentFor(const ActionRequest& request, bool mayAsk) {
    Consents& kept = Kept();
    for (const auto& [asked, allowed] : kept.answers)
        if (asked == request) return allowed ? ActionConsent::kAllowed : ActionConsent::kRefused;
    // This refusal is not recorded, so a host installed later can still be asked.
    if (!g_host) return ActionConsent::kRefused;
    // A document never saved has no file to keep a permission under.
    if (!request.document.empty() && g_host->KeptPermission(request)) {
        kept.answers.emplace_back(request, true);
        std::erase(kept.pending, request);
        return ActionConsent::kAllowed;
    }
    if (mayAsk) {
        if (std::find(kept.asking.begin(), kept.asking.end(), request) != kept.asking.end())
            return ActionConsent::kPending;
        // Leaves the queue before the dialog opens, because events run by the dialog may reach
        // OfferPendingConsents.
        std::erase(kept.pending, request);
        kept.asking.push_back(request);
        const bool allowed = g_host->AskConsent(request);
        std::erase(Kept().asking, request);
        kept.answers.emplace_back(request, allowed);
        if (allowed && !request.document.empty()) g_host->KeepPermission(request);
        return allowed ? ActionConsent::kAllowed : ActionConsent::kRefused;
    }
    if (std::find(kept.pending.begin(), kept.pending.end(), request) == kept.pending.end()) {
        kept.pending.push_back(request);
        g_host->ConsentsPending();
    }
    return ActionConsent::kPending;
}

bool ActionPermitted(const ActionRequest& request, bool dataInput, int32_t& result) {
    switch (ConsentFor(request, dataInput)) {
    case ActionConsent::kAllowed:
        result = 0;
        return true;
    case ActionConsent::kRefused:
        result = dataInput ? kRunAnnullato : 0;
        return false;
    // Reached in a data-input run too, when the same question is already on screen; the block then
    // returns 0 without acting.
    case ActionConsent::kPending:
        break;
    }
    result = 0;
    return false;
}

void DocumentSavedAs(const std::string& from, const std::string& to) {
    if (from == to || to.empty()) return;
    Consents& kept = Kept();
    // Collected apart first, since appending to answers inside the loop over it would invalidate
    // the loop's iterators.
    std::vector<std::pair<ActionRequest, bool>> moved;
    for (const auto& [asked, allowed] : kept.answers) {
        if (asked.document != from) continue;
        ActionRequest renamed = asked;
        renamed.document = to;
        moved.emplace_back(renamed, allowed);
    }
    for (const auto& entry : moved) {
        const ActionRequest& request = entry.first;
        // An answer already held for the new name gives way to the moved one, so ConsentFor finds
        // a single entry.
        std::erase_if(kept.answers, [&](const auto& answer) { return answer.first == request; });
        kept.answers.emplace_back(request, entry.second);
        if (entry.second && g_host) g_host->KeepPermission(request);
    }
    // A question still pending is asked for the file the document now has.
    for (ActionRequest& request : kept.pending)
        if (request.document == from) request.document = to;
    if (g_host && !from.empty()) g_host->CopyKeptPermissions(from, to);
}

bool OfferPendingConsents() {
    bool any = false;
    // Asking may run events that add requests: take them one at a time.
    while (!Kept().pending.empty()) {
        const ActionRequest request = Kept().pending.front();
        Kept().pending.erase(Kept().pending.begin());
        // The call stands before the || so that it is made even when any is already true.
        any = ConsentFor(request, true) == ActionConsent::kAllowed || any;
    }
    return any;
}

// The asking list is left alone: ConsentFor removes its own entry when the dialog returns.
void ForgetConsents() {
    Kept().answers.clear();
    Kept().pending.clear();
}

const std::vector<ActionRequest>& PendingConsents() {
    return Kept().pending;
}

bool EscapeKeyWaiting() {
    alignas(8) uint8_t message[64] = {};
    // The message found is taken out of the queue, so one key press ends one wait.
    return CADPeekMessage(message, 0, kWmKeyDown, kWmKeyDown, kPmRemove) != 0;
}

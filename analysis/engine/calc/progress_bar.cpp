#include "analysis/engine/calc/progress_bar.h"

#include <cstring>

#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/progress_callback.h"

namespace {

int32_t g_domainCurrent = 0;
int32_t g_domainTotal = 0;

constexpr int32_t kOpenWithoutCancel = 0;
constexpr int32_t kOpenWithCancel = 1;
constexpr int32_t kStep = 2;
constexpr int32_t kClose = 3;

// The step text of the domains: "Calcolo dominio" and the two counters in fields of 4.
void DomainText(char* text) {
    std::strcpy(text, "Calcolo dominio");
    size_t n = std::strlen(text);
    Int4ToString(g_domainCurrent, text + n, 4);
    n += 4;
    std::memcpy(text + n, " di", 3);
    n += 3;
    Int4ToString(g_domainTotal, text + n, 4);
    text[n + 4] = '\0';
}

} // namespace

void SetProgressDomains(int32_t current, int32_t total) {
    g_domainCurrent = current;
    g_domainTotal = total;
}

void ProgressBar(const int32_t& code, const int32_t& position, const int32_t& cancelButton,
                 int32_t& cancelled) {
    char text[256] = {};
    int32_t where = 0;
    int32_t mode = kClose;
    switch (code) {
    case kProgressMeshOpen:
    case kProgressThermalOpen:
    case kProgressDomainOpen:
        std::strcpy(text, code == kProgressMeshOpen      ? "Mesh"
                          : code == kProgressThermalOpen ? "Analisi termica"
                                                         : "Domini Nz,Mx,My");
        mode = cancelButton == 1 ? kOpenWithCancel : kOpenWithoutCancel;
        break;
    case kProgressMeshStep:
    case kProgressThermalStep:
        std::strcpy(text, code == kProgressMeshStep ? "Calcolo mesh" : "Calcolo temperatura");
        where = position;
        mode = kStep;
        break;
    case kProgressDomainStep:
        DomainText(text);
        where = position;
        mode = kStep;
        break;
    case kProgressMeshClose:
    case kProgressThermalClose:
    case kProgressDomainClose:
        break;
    default:
        DOCFatalError("ProgressBar", 11);
        return;
    }
    EngineProgress(text, where, mode, cancelled);
}

/*
 * Connects a CAD view's command ids to the engine jobs and dialogs that carry them out.
 * MapViewCommands installs the handlers and the menu states on one view, and the tables translate
 * ids into job command numbers. Starting an edit follows a fixed path: the running jobs are asked
 * to end, the command is noted in the frame, the job starts and the prompt is shown; nothing
 * starts while the old edit job stays. Modes and variants live in stored view values, which
 * handlers and menu states both read. The reselect commands instead feed an event to the edit job
 * already waiting.
 */
#include "cad/views/view_commands.h"

#include <iterator>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/shell/shell_host.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/grid_snap_dialogs.h"
#include "cad/views/insert_commands.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_select_dialogs.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_settings_dialogs.h"
#include "platform/ui/cmd_target.h"

namespace {

constexpr UINT kCmdFillet = 32979;
constexpr UINT kCmdBreak = 32859;
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdCut = 57635;
constexpr UINT kCmdDisplayOrder = 32959;
constexpr int32_t kValueFilletVariant = 401;
constexpr int32_t kValueBreakVariant = 402;
constexpr int32_t kValueCopyMode = 72;
constexpr int32_t kValueSnapMask = 252;
constexpr int32_t kValueOrthogonal = 253;
constexpr int32_t kValueGridSnap = 254;
constexpr int32_t kValueMoveCopy = 255;
// The number of sides of new polygons: the view value the polygon command reads (kept in 3..100).
constexpr int32_t kViewValueSides = 400;
constexpr int32_t kLabelCopy = 1087;
constexpr int32_t kLabelMove = 1086;
constexpr int32_t kCriterionLastSelection = 1;
constexpr int32_t kCriterionLayer = 2;
constexpr int32_t kValueBackground = 101;
constexpr UINT kCmdLayers = 32908;
constexpr UINT kCmdReselectLayer = 32964;
constexpr UINT kCmdGrid = 32881;
constexpr UINT kCmdSnap = 33042;
constexpr UINT kCmdViewKind = 33045;
constexpr UINT kCmdWorld3D = 33046;
constexpr UINT kCmdTextOrigin = 33030;
// The anchor point (1-9) of the texts the view inserts.
constexpr int32_t kValueTextOrigin = 19;
// Notifications to the main window: the document changed; the layer list must be refilled.
constexpr WPARAM kNotifyModified = 29;
constexpr WPARAM kNotifyLayersChanged = 56;

// Each row is the menu id, the job command and its sub-command. The zeros of 32979 and 32859 are
// not used: OnModify takes their sub-command from the stored variant. 57634 and 57635 share
// command 113000 and differ only in the sub-command.
constexpr ModifyCommand kModify[] = {
    {32940, 101001, 0}, {32941, 101002, 0}, {32944, 101003, 0}, {32942, 101004, 0},      {32943, 101005, 0},
    {32880, 102000, 0}, {32855, 103000, 0}, {32979, 104000, 0}, {32859, 105000, 0},      {32861, 106000, 0},
    {32868, 107000, 0}, {32869, 108000, 0}, {32960, 109000, 0}, {32887, 110000, 110001}, {32870, 111000, 0},
    {32993, 111010, 0}, {33036, 112000, 0}, {57634, 113000, 0}, {57635, 113000, 113001}, {57637, 114000, 0},
    {32965, 116000, 0}, {32994, 117000, 0}, {32958, 115000, 115100},
};

// 100801 to 100808 stand here as sub-commands of 100800, while kQuery uses 100801 to 100803 as
// commands, so such a number means nothing without the kind of job it goes to.
constexpr ViewJobCommand kZoom[] = {
    {32819, 100100, 0},      {32820, 100200, 0},      {32823, 100300, 0},      {32826, 100400, 0},
    {32822, 100500, 0},      {32825, 100600, 0},      {33086, 100800, 100801}, {33087, 100800, 100802},
    {33088, 100800, 100803}, {33089, 100800, 100804}, {33090, 100800, 100805}, {33091, 100800, 100806},
    {33092, 100800, 100807}, {33093, 100800, 100808},
};

constexpr ViewJobCommand kQuery[] = {{32889, 100801, 0}, {32890, 100802, 0}, {32891, 100803, 0}};

// Snap commands 33000..33010 and the bit of each in the temporary snap mask.
constexpr int32_t kSnapBits[] = {0, 1, 3, 2, 4, 6, 7, 5, 8, 9, 31};
constexpr UINT kFirstSnap = 33000;
constexpr UINT kNoSnap = 33010;
constexpr uint32_t kSnapModeBits = 0x3FF;

// Insertion commands whose items the view enables by CanInsertObjects.
constexpr UINT kInsertEnabled[][2] = {{32830, 32832}, {32836, 32848}, {32873, 32873}, {32877, 32878},
                                      {32900, 32901}, {32904, 32906}, {32910, 32913}, {32920, 32927},
                                      {32970, 32977}, {32985, 32987}, {57637, 57637}};

// The groups of insertion commands, each recorded as one entry of the recent commands.
constexpr UINT kInsertGroups[][2] = {{32900, 32901}, {32905, 32906}, {32836, 32837}, {32843, 32846},
                                     {32847, 32848}, {32839, 32841}, {32920, 32927}, {32970, 32977},
                                     {32985, 32987}, {32910, 32913}, {32830, 32830}, {32877, 32877}};

// Returns a pointer into the table itself, which lives for the whole run, or null for an id that
// is not listed.
template <typename T, size_t N> const T* Find(const T (&table)[N], UINT id) {
    for (const T& entry : table)
        if (entry.id == id) return &entry;
    return nullptr;
}

// Gives 0 without a module or draw context, so callers need no test of their own; SetViewValue
// stores nothing in the same case.
int32_t ViewValue(CCADView& view, int32_t code) {
    int32_t value = 0;
    RecordModulo* module = view.GetModule();
    if (module && view.GetDrawContext()) LoadValueGRC(*module, &value, code);
    return value;
}

void SetViewValue(CCADView& view, int32_t code, int32_t value) {
    RecordModulo* module = view.GetModule();
    if (module && view.GetDrawContext()) StoreValueGRC(*module, &value, code);
}

ModuleWindowLink* FrameOf(const CCADView& view) {
    return ModuleWindowOf(view.frame ? view.frame : view.parentWidget());
}

void Record(CCADView& view, UINT id, UINT first, UINT last) {
    if (ModuleWindowLink* frame = FrameOf(view))
        frame->AddRecentCommand(static_cast<int32_t>(id), static_cast<int32_t>(first),
                                static_cast<int32_t>(last));
}

int32_t LastCommand(const CCADView& view) {
    const ModuleWindowLink* frame = FrameOf(view);
    return frame ? frame->LastCommand() : 0;
}

// Lets the running jobs end as the module frame does before any command; false when the edit
// job stays (a command it keeps beside itself).
bool EndJobsFor(CCADView& view, UINT id) {
    ::SendMessage(&view, WM_CAD_ENDJOBS, id, 0);
    return !view.jobs.Contains(&view.editJob);
}

void StartModification(CCADView& view, UINT id, int32_t command, int32_t sub, int32_t extra = 0) {
    // The jobs must end before anything is noted or started, so a refused command leaves no trace
    // in the recent commands.
    if (!EndJobsFor(view, id)) return;
    if (id != kCmdCopy && id != kCmdCut)
        Record(view, id, id, id);
    else if (ModuleWindowLink* frame = FrameOf(view))
        frame->ShowRunningCommand(static_cast<int32_t>(id));
    view.StartEditJob(command, sub, extra, 0);
    view.ShowIdlePrompt();
}

void OnModify(CCADView& view, UINT id) {
    const ModifyCommand* entry = FindModifyCommand(id);
    if (!entry) return;
    // 57637 is the one row governed by CanInsertObjects; MapViewCommands follows the same split by
    // leaving it out of the canModify updates.
    if (id == 57637 ? !view.CanInsertObjects() : !view.CanModifyObjects()) return;
    int32_t sub = entry->subCommand;
    // The stored fillet value packs the variant in the hundreds: 301 / 100 gives sub-command 3.
    // The break value is the sub-command itself.
    if (id == kCmdFillet) sub = ViewValue(view, kValueFilletVariant) / 100;
    if (id == kCmdBreak) sub = ViewValue(view, kValueBreakVariant);
    StartModification(view, id, entry->command, sub);
}

// The fillet (32980..32983) and break (32857..32858) variants: remembered, and the command
// restarted with the variant when it was the last one.
void OnVariant(CCADView& view, UINT id, UINT command, int32_t code, int32_t value, int32_t sub) {
    // Stored first, so the choice holds for the next start even when the command is not restarted
    // now.
    SetViewValue(view, code, value);
    if (LastCommand(view) != static_cast<int32_t>(command)) return;
    // command is kCmdFillet or kCmdBreak here, both rows of kModify, so the lookup finds an entry;
    // a new caller must pass an id from that table.
    const ModifyCommand* entry = FindModifyCommand(command);
    if (!EndJobsFor(view, command)) return;
    Record(view, command, command, command);
    view.StartEditJob(entry->command, sub, 0, 0);
    view.ShowIdlePrompt();
}

void OnDisplayOrder(CCADView& view) {
    // The dialog's choices are kept for the whole run of the program.
    static int32_t entry = 0, order = 0, operation = 0, attributes = 0;
    RecordModulo* module = view.GetModule();
    if (!module || !view.CanModifyObjects()) return;
    Record(view, kCmdDisplayOrder, kCmdDisplayOrder, kCmdDisplayOrder);
    COrdineVisualizzazioneDlg dialog(*module, &view);
    dialog.m_nEntry = entry;
    dialog.m_nOrder = order;
    dialog.m_nOperation = operation;
    dialog.m_nAttributes = attributes;
    if (dialog.DoModal() != IDOK) return;
    // Kept once OK is pressed, before the jobs are ended, so the choices are remembered even if
    // the edit job stays and nothing starts.
    entry = dialog.m_nEntry, order = dialog.m_nOrder, operation = dialog.m_nOperation;
    attributes = dialog.m_nAttributes;
    if (!EndJobsFor(view, kCmdDisplayOrder)) return;
    // The order button becomes the sub-command: order 2 gives 111103. For the attributes the mask
    // travels as the extra argument, and operation 0 selects 111202, the other 111201.
    if (entry == 0) view.StartEditJob(111100, 111101 + order, 0, 0);
    if (entry == 1) view.StartEditJob(111200, operation != 0 ? 111201 : 111202, attributes, 0);
    view.ShowIdlePrompt();
}

void OnTemporaryMode(CCADView& view, UINT id) {
    if (view.jobs.IsEmpty()) return;
    if (id <= kNoSnap) {
        uint32_t mask = static_cast<uint32_t>(ViewValue(view, kValueSnapMask));
        // For 33010 the ten mode bits are cleared before bit 31 is toggled. The other ids toggle
        // just their own bit, so several modes can be on together: mask 1 and id 33002 give 1 ^ 8
        // = 9.
        if (id == kNoSnap) mask &= ~kSnapModeBits;
        mask ^= 1u << TemporarySnapBit(id);
        SetViewValue(view, kValueSnapMask, static_cast<int32_t>(mask));
        return;
    }
    // Two exclusive toggles per value: the odd id owns bit 0, the even one bit 1.
    const int32_t code = id <= 33012 ? kValueGridSnap : id <= 33014 ? kValueOrthogonal : kValueMoveCopy;
    const int32_t bit = (id % 2 == 1) ? 1 : 2;
    // Inverting and keeping one bit both toggles and excludes: for an odd id, 1 gives 0, while 2
    // gives 1, so the partner's bit goes out.
    SetViewValue(view, code, ~ViewValue(view, code) & bit);
}

bool TemporaryModeChecked(CCADView& view, UINT id) {
    if (id <= kNoSnap)
        return (static_cast<uint32_t>(ViewValue(view, kValueSnapMask)) >> TemporarySnapBit(id) & 1) != 0;
    // Must choose the value and bit exactly as OnTemporaryMode does, or the check marks would show
    // another mode.
    const int32_t code = id <= 33012 ? kValueGridSnap : id <= 33014 ? kValueOrthogonal : kValueMoveCopy;
    return (ViewValue(view, code) & ((id % 2 == 1) ? 1 : 2)) != 0;
}

// Reselecting needs the edit job to be the only one and its input record to have reselect at 1.
// The pointer is tested before it is read, so the order of the terms matters.
bool ReselectAllowed(CCADView& view) {
    return view.jobs.GetCount() == 1 && view.jobs.Top() == &view.editJob && view.editJob.inputRecord &&
           view.editJob.inputRecord->reselect == 1;
}

void OnReselectLast(CCADView& view) {
    if (!ReselectAllowed(view)) return;
    view.editJob.eventRecord.event = kJobEventReselect;
    view.editJob.eventRecord.param = kCriterionLastSelection;
    view.editJob.Run();
}

void OnReselectLayer(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module || !ReselectAllowed(view)) return;
    CSelezionaPerLayer dialog(*module, &view);
    if (dialog.DoModal() != IDOK) return;
    view.editJob.eventRecord.param = kCriterionLayer;
    view.editJob.eventRecord.subCommand = dialog.m_nLayer;
    view.editJob.eventRecord.event = kJobEventReselect;
    view.editJob.Run();
}

// The settings live in the module's records, which the document saves: it is modified.
void MarkModified(CCADView& view) {
    if (QWidget* main = view.MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, kNotifyModified, 0);
}

void OnLayers(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module) return;
    CImpostaLayer dialog(*module, static_cast<uint32_t>(ViewValue(view, kValueBackground)), &view);
    dialog.DoModal();
    // The document counts as modified only if the dialog changed something, but the layer list and
    // the view are refreshed however the dialog was closed.
    if (dialog.m_bChanged) MarkModified(view);
    if (QWidget* main = view.MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, kNotifyLayersChanged, 0);
    view.InvalidateView();
}

// A settings dialog of the view record: after "OK" the document is modified and, when the
// setting shows, the view is drawn again.
template <class Dialog, class... Args> void OnViewSettings(CCADView& view, bool repaint, Args... args) {
    RecordModulo* module = view.GetModule();
    if (!module || !view.GetDrawContext()) return;
    // args go between the module and the parent, so each Dialog's constructor must take them in
    // that place.
    Dialog dialog(*module, args..., &view);
    if (dialog.DoModal() != IDOK) return;
    MarkModified(view);
    if (repaint) view.InvalidateView();
}

void OnWorld3D(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module || !view.GetDrawContext()) return;
    CImpostaVisualizzazione2 dialog(*module, &view, &view);
    const int result = dialog.DoModal();
    // "Annulla" keeps what the edits and track bars already stored.
    if (result == IDOK || dialog.m_bChanged) MarkModified(view);
    view.InvalidateView();
}

// The anchor point of new texts: the dialog counts its nine points from 0, the view from 1.
void OnTextOrigin(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module || !view.GetDrawContext()) return;
    CTSTLorgDlg dialog(&view);
    // A stored 5 is shown as point 4 and goes back as 4 + 1 = 5.
    dialog.m_nOrigin = ViewValue(view, kValueTextOrigin) - 1;
    if (dialog.DoModal() != IDOK) return;
    SetViewValue(view, kValueTextOrigin, dialog.m_nOrigin + 1);
    MarkModified(view);
}

// The objects that use a style, optionally only those of one colour style too.
void OnReselectStyle(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module || !ReselectAllowed(view)) return;
    CSelezionaPerStile dialog(view.Document(), *module, &view);
    // Asked again after the dialog, because the job list may have changed while it was open.
    if (dialog.DoModal() != IDOK || !ReselectAllowed(view)) return;
    EventoJob& event = view.editJob.eventRecord;
    event.event = kJobEventReselect;
    event.param = dialog.m_nResultKind;
    event.subCommand = dialog.m_nElement;
    event.extra1 = dialog.ColourFilter();
    view.editJob.Run();
}

} // namespace

const ModifyCommand* FindModifyCommand(UINT id) {
    return Find(kModify, id);
}

const ViewJobCommand* FindZoomCommand(UINT id) {
    return Find(kZoom, id);
}

const ViewJobCommand* FindQueryCommand(UINT id) {
    return Find(kQuery, id);
}

int32_t TemporarySnapBit(UINT id) {
    // Ids outside 33000 to 33010 give -1, which must not be used as a shift count; the callers
    // here pass only ids from the range.
    if (id < kFirstSnap || id > kNoSnap) return -1;
    return kSnapBits[id - kFirstSnap];
}

void RecordInsertCommand(CCADView& view, UINT id) {
    // An id outside the groups forms a group of its own. For 32840 the entry covers 32839 to
    // 32841, for 32842 just 32842.
    UINT first = id, last = id;
    for (const auto& group : kInsertGroups)
        if (id >= group[0] && id <= group[1]) first = group[0], last = group[1];
    Record(view, id, first, last);
}

void MapViewCommands(CCADView& view) {
    // The handlers keep this plain pointer, so they must not run after the view is gone.
    CCADView* v = &view;
    const auto canModify = [v](CCmdUI* ui) { ui->Enable(v->CanModifyObjects()); };
    const auto canInsert = [v](CCmdUI* ui) { ui->Enable(v->CanInsertObjects()); };
    for (const auto& range : kInsertEnabled)
        view.MapUpdateRange(range[0], range[1], canInsert);

    for (const ModifyCommand& m : kModify) {
        const UINT id = m.id;
        view.MapCommand(id, [v, id] { OnModify(*v, id); });
        // 57637 already has its update from kInsertEnabled, and 33036 gets no state from this
        // loop.
        if (id != 33036 && id != 57637) view.MapUpdate(id, canModify);
    }
    for (const ViewJobCommand& z : kZoom) {
        const ViewJobCommand entry = z;
        view.MapCommand(z.id, [v, entry] {
            ::SendMessage(v, WM_CAD_ENDJOBS, entry.id, 0);
            v->PushViewHistory(0, static_cast<int32_t>(entry.id));
            v->StartZoomJob(entry.command, entry.subCommand);
            v->ShowIdlePrompt();
        });
    }
    for (const ViewJobCommand& q : kQuery) {
        const ViewJobCommand entry = q;
        view.MapCommand(q.id, [v, entry] {
            ::SendMessage(v, WM_CAD_ENDJOBS, entry.id, 0);
            // A measuring tool is not one of the recent commands, but the pane names it while it runs.
            if (ModuleWindowLink* frame = FrameOf(*v)) frame->ShowRunningCommand(static_cast<int32_t>(entry.id));
            v->StartQueryJob(entry.command);
            v->ShowIdlePrompt();
        });
    }
    view.MapCommand(kCmdRedraw, [v] {
        RepaintRequest()[0] = 1;
        v->InvalidateView();
    });
    view.MapCommand(kCmdPanDynamic, [v] {
        ::SendMessage(v, WM_CAD_ENDJOBS, kCmdPanDynamic, 0);
        v->StartPanJob();
        v->ShowIdlePrompt();
    });

    view.MapCommandRange(33000, 33016, [v](UINT id) { OnTemporaryMode(*v, id); });
    view.MapUpdateRange(33000, 33016, [v](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(TemporaryModeChecked(*v, ui->m_nID) ? 1 : 0);
    });

    view.MapCommand(33038, [v] {
        // Besides storing the mode, each of the two commands sends the frame the label that goes
        // with it, so value and label must change together: 1 with 1087, 0 with 1086.
        SetViewValue(*v, kValueCopyMode, 1);
        v->SendToFrame(WM_CAD_NOTIFY, 40, kLabelCopy);
    });
    view.MapCommand(33039, [v] {
        SetViewValue(*v, kValueCopyMode, 0);
        v->SendToFrame(WM_CAD_NOTIFY, 40, kLabelMove);
    });
    view.MapUpdate(33038, [v](CCmdUI* ui) {
        ui->Enable(v->CanModifyObjects());
        ui->SetCheck(ViewValue(*v, kValueCopyMode) > 0 ? 1 : 0);
    });
    view.MapUpdate(33039, [v](CCmdUI* ui) {
        ui->Enable(v->CanModifyObjects());
        ui->SetCheck(ViewValue(*v, kValueCopyMode) == 0 ? 1 : 0);
    });

    view.MapCommandRange(32980, 32983, [v](UINT id) {
        // 32980 gives variant 1, stored as 101 with sub-command 1; 32983 gives 401 and 4.
        const int32_t variant = static_cast<int32_t>(id - kCmdFillet);
        OnVariant(*v, id, kCmdFillet, kValueFilletVariant, 100 * variant + 1, variant);
    });
    view.MapUpdateRange(32980, 32983, [v](CCmdUI* ui) {
        ui->Enable(v->CanModifyObjects());
        // Turns the stored value back into an id: 201 / 100 + 32979 = 32981. A value of 0 gives
        // 32979, outside the range, so no variant is checked.
        ui->SetCheck(
            ui->m_nID == static_cast<UINT>(ViewValue(*v, kValueFilletVariant) / 100) + kCmdFillet ? 1 : 0);
    });
    view.MapCommandRange(32857, 32858, [v](UINT id) {
        const int32_t variant = static_cast<int32_t>(id - 32856);
        OnVariant(*v, id, kCmdBreak, kValueBreakVariant, variant, variant);
    });
    view.MapUpdateRange(32857, 32858, [v](CCmdUI* ui) {
        ui->Enable(v->CanModifyObjects());
        ui->SetCheck(ui->m_nID == static_cast<UINT>(ViewValue(*v, kValueBreakVariant)) + 32856 ? 1 : 0);
    });

    view.MapCommand(kCmdDisplayOrder, [v] { OnDisplayOrder(*v); });
    view.MapUpdate(kCmdDisplayOrder, canModify);

    view.MapCommand(32962, [v] { OnReselectLast(*v); });
    view.MapCommand(kCmdReselectLayer, [v] { OnReselectLayer(*v); });
    view.MapCommand(kCmdLayers, [v] { OnLayers(*v); });
    view.MapCommand(kCmdGrid, [v] { OnViewSettings<CImpostaGrigliaDlg>(*v, true); });
    // Here false means no repaint after OK, and true is passed on to the dialog's constructor.
    view.MapCommand(kCmdSnap, [v] { OnViewSettings<CImpostaSnapDlg>(*v, false, true); });
    view.MapCommand(kCmdViewKind, [v] { OnViewSettings<CImpostaVisualizzazione>(*v, true); });
    view.MapCommand(kCmdWorld3D, [v] { OnWorld3D(*v); });
    view.MapCommand(kCmdTextOrigin, [v] { OnTextOrigin(*v); });
    view.MapCommand(32963, [v] { OnReselectStyle(*v); });
    // The three reselect commands, 32962 to 32964, depend on the one condition their handlers test
    // again.
    view.MapUpdateRange(32962, 32964, [v](CCmdUI* ui) { ui->Enable(ReselectAllowed(*v)); });

    view.MapCommand(32842, [v] {
        RecordModulo* module = v->GetModule();
        if (!module) return;
        CPoligonoLatiDlg dialog(v);
        // The dialog starts from the stored number of sides, and only OK writes the new one back.
        LoadValueGRC(*module, &dialog.m_nLati, kViewValueSides);
        if (dialog.DoModal() == IDOK) StoreValueGRC(*module, &dialog.m_nLati, kViewValueSides);
    });
    view.MapCommand(32856, [v] {
        // The dialog loads and stores the module values itself, so its result is not needed here;
        // the temporary lives until DoModal returns.
        if (RecordModulo* module = v->GetModule()) CValoriRaccordo(*module, v).DoModal();
    });
    view.MapCommand(33040, [v] {
        if (RecordModulo* module = v->GetModule()) CValoriAutomatici(*module, v).DoModal();
    });
}

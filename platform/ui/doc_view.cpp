/*
 * Ties documents, views and templates together through raw pointers that are kept in step from
 * both ends. A template makes a document with its factory, lists it, lets it load or reset itself
 * in Prepare, and then has a frame built around a new view. CView::SetDocument sets a view's
 * document and updates the document's view list in the same call. A document that closes detaches
 * its views, closes their frames and deletes itself, and its destructor takes it off the
 * template's list, so a pointer to it must not be used after OnCloseDocument.
 */
#include "platform/ui/doc_view.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <algorithm>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/win_app.h"

// Document.

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView* view : views_)
        view->SetDocument(nullptr);
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
}

void CDocument::SetPathName(const QString& path, BOOL addToRecent) {
    m_strPathName = path;
    // Goes through SetTitle, so an override of that sees this title too. The extension stays:
    // "/a/b/plan.dat" gives "plan.dat".
    SetTitle(QFileInfo(path).fileName());
    if (addToRecent)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

// The title is left alone, because Prepare has already set the untitled name. Clearing the path
// matters when a single-document template reuses a document that had one.
BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    // SetPathName runs with its default argument, so opening a file also enters it in the
    // recent-file list.
    SetPathName(path);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const QString&) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

// The frame that shows a view of a document and goes with it: the MDI child frame the view sits
// in, else the view's own top-level window. The program's main window is no document's frame: a
// view shown inside it (a single-document program) only loses its document, and the program goes
// on with the next one. A child frame already closing (its program closed it first) is not closed
// twice.
QWidget* DocumentFrameOf(CView* view) {
    // For a view in an MDI child, window() gives the top-level window around the whole MDI area,
    // so the search for a child frame has to come first.
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(parent))
            return parent->property("suiteClosing").toBool() ? nullptr : parent;
    QWidget* top = view->window();
    const CWinApp* app = AfxGetApp();
    if (top == view || (app && top == app->m_pMainWnd)) return nullptr;
    return top;
}

} // namespace

void CDocument::OnCloseDocument() {
    // SetDocument(nullptr) erases the view from views_, so the loop runs over a copy.
    const std::vector<CView*> views = views_;
    for (CView* view : views) {
        // Detached before its frame closes, so that a view destroyed with the frame no longer
        // calls RemoveView on this document.
        view->SetDocument(nullptr);
        if (QWidget* frame = DocumentFrameOf(view)) frame->close();
    }
    // No member may be touched after this line, and the document must have been made with new.
    delete this;
}

// A view added twice is listed once, so UpdateAllViews reaches it once per call.
void CDocument::AddView(CView* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CDocument::RemoveView(CView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

// With nullptr as sender every view is updated. The loop walks the live list, so an OnUpdate must
// not attach or detach views of this document.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint) {
    for (CView* view : views_)
        if (view != sender) view->OnUpdate(sender, hint);
}

// View.

CView::CView(QWidget* parent) : CWnd(parent) {}

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

// The view leaves the old document's list before it joins the new one's, so it is never in both.
// Passing nullptr only detaches it.
void CView::SetDocument(CDocument* document) {
    if (m_pDocument == document) return;
    if (m_pDocument) m_pDocument->RemoveView(this);
    m_pDocument = document;
    if (document) document->AddView(this);
}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (CCmdTarget::OnCmdMsg(id, ui)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, ui) : FALSE;
}

// Templates.

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, ViewFactory view)
    : resourceId_(resourceId), documentFactory_(std::move(document)), viewFactory_(std::move(view)) {}

CDocTemplate::~CDocTemplate() {
    // The documents still open go with their template (each removes itself from the list).
    while (!documents_.empty())
        delete documents_.back();
}

QString CDocTemplate::GetDocString(int index) const {
    // The resource is one text split at line feeds: "Main\nDoc\nSheet" gives "Sheet" for index 2.
    // A missing field gives an empty string, which Prepare replaces with a fallback name.
    const QStringList fields =
        platform::LoadResourceString(static_cast<int32_t>(resourceId_)).split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

void CDocTemplate::RemoveDocument(CDocument* document) {
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

CDocument* CDocTemplate::NewDocument() {
    CDocument* document = documentFactory_ ? documentFactory_() : new CDocument;
    // The document's destructor uses this link to leave documents_ again, so both are set before
    // the document loads anything.
    document->m_pDocTemplate = this;
    documents_.push_back(document);
    return document;
}

CView* CDocTemplate::NewView(CDocument* document) {
    CView* view = viewFactory_ ? viewFactory_() : nullptr;
    if (view) view->SetDocument(document);
    return view;
}

BOOL CDocTemplate::Prepare(CDocument* document, const QString& path) {
    if (path.isEmpty()) {
        // The title comes first: a new document may name things after it.
        QString name = GetDocString(2);
        if (name.isEmpty()) name = QStringLiteral("Untitled");
        // The counter belongs to the template and goes up even if the document then refuses, so a
        // number is not used twice: "Sheet1", then "Sheet2".
        document->SetTitle(name + QString::number(++untitledCount_));
        return document->OnNewDocument();
    }
    return document->OnOpenDocument(path);
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame,
                                     ViewFactory view)
    : CDocTemplate(resourceId, std::move(document), std::move(view)), frameFactory_(std::move(frame)) {}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible) {
    CDocument* document = NewDocument();
    if (!Prepare(document, path)) {
        // The destructor also takes the refused document off documents_.
        delete document;
        return nullptr;
    }
    if (CMDIChildWnd* frame = CreateNewFrame(document)) InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* document) {
    CWinApp* app = AfxGetApp();
    auto* main = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    if (!frameFactory_ || !main) return nullptr;
    CMDIChildWnd* frame = frameFactory_();
    if (!frame) return nullptr;
    // The frame asks for its view through the callback. This comes before AddChild, so a frame
    // that refuses is deleted before the MDI area owns it.
    if (!frame->OnCreateClient(document, [this, document] { return NewView(document); })) {
        delete frame;
        return nullptr;
    }
    main->AddChild(frame);
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument*, BOOL makeVisible) {
    if (!frame) return;
    if (makeVisible) {
        frame->show();
        frame->MDIActivate();
    }
    frame->InitialUpdateViews();
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame,
                                       ViewFactory view)
    : CDocTemplate(resourceId, std::move(document), std::move(view)), frameFactory_(std::move(frame)) {}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible) {
    CDocument* document = documents_.empty() ? NewDocument() : documents_.front();
    // A refusal leaves the document in the list for the next open, unlike the multi-document
    // template, which deletes it.
    if (!Prepare(document, path)) return nullptr;
    if (!frame_ && frameFactory_) {
        frame_ = frameFactory_();
        if (CView* view = NewView(document)) {
            frame_->setCentralWidget(view);
            frame_->SetActiveView(view);
        }
        // The frame becomes the main window if the program has none yet. DocumentFrameOf then
        // leaves it open when the document closes.
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = frame_;
    }
    if (frame_) {
        if (makeVisible) frame_->show();
        if (CView* view = frame_->GetActiveView()) view->OnInitialUpdate();
        // Prepare may have changed the document's title, so the frame's title is rebuilt on each
        // open.
        frame_->OnUpdateFrameTitle(TRUE);
    }
    return document;
}

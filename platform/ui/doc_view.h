// Document/view skeleton: a CDocument holds a program's data and knows its views; a CView shows
// it inside a frame; a CDocTemplate makes documents, their frames and views from three factories
// and names the document kind by a string resource ("window\ndoc name\nfile new name\nfilter
// name\n.ext\nregistry type\nregistry name"). A multi-document template puts each new frame in
// the main window's MDI area; a single-document template keeps one document and one view that
// fills the main frame.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/archive.h"
#include "platform/ui/wnd.h"

class CView;
class CDocTemplate;
class CFrameWnd;
class CMDIChildWnd;

class CDocument : public CCmdTarget, public CObject {
  public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path and, from its file name, the title.
    virtual void SetPathName(const QString& path, BOOL addToRecent = TRUE);
    virtual BOOL IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // A fresh untitled document; the default empties the document.
    virtual BOOL OnNewDocument();
    // Reads the document from path; the default empties it and takes the path.
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();
    // Asks whether unsaved changes may go (and saves them when the user wants); FALSE keeps the
    // document open. The default lets it go.
    virtual BOOL SaveModified() { return TRUE; }
    virtual void DeleteContents() {}

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return views_; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    CDocTemplate* m_pDocTemplate = nullptr;

  protected:
    QString m_strTitle;
    QString m_strPathName;
    BOOL m_bModified = FALSE;

  private:
    std::vector<CView*> views_;
};

class CView : public CWnd {
  public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* document);
    // Runs once the frame holding the view is complete.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    virtual void OnUpdate(CView*, LPARAM) { update(); }

    // The view's own commands first, then its document's.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

  protected:
    CDocument* m_pDocument = nullptr;
};

class CDocTemplate : public CCmdTarget {
  public:
    using DocumentFactory = std::function<CDocument*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT resourceId, DocumentFactory document, ViewFactory view);
    // Deletes the documents it still holds.
    ~CDocTemplate() override;

    // Field index of the resource string: 0 window title, 1 document name, 2 new-file name,
    // 3 filter name, 4 extension, 5 registry type, 6 registry name.
    QString GetDocString(int index) const;
    UINT ResourceId() const { return resourceId_; }

    // Opens path in a new document, or a new untitled document when path is empty. nullptr when
    // the document refuses.
    virtual CDocument* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE) = 0;
    const std::vector<CDocument*>& Documents() const { return documents_; }
    void RemoveDocument(CDocument* document);

  protected:
    CDocument* NewDocument();
    CView* NewView(CDocument* document);
    // Runs OnNewDocument or OnOpenDocument; gives the untitled name on a new one.
    BOOL Prepare(CDocument* document, const QString& path);

    UINT resourceId_;
    DocumentFactory documentFactory_;
    ViewFactory viewFactory_;
    std::vector<CDocument*> documents_;
    int untitledCount_ = 0;
};

// Many documents at once; each opened document gets a new child frame in the main MDI frame
// when a frame factory is given (none: the document is made without a window).
class CMultiDocTemplate : public CDocTemplate {
  public:
    using FrameFactory = std::function<CMDIChildWnd*()>;
    CMultiDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);

    CDocument* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE) override;
    // A new child frame with a new view on the document, added to the main window's MDI area;
    // nullptr without a frame factory or an MDI main window.
    CMDIChildWnd* CreateNewFrame(CDocument* document);
    // Shows the frame and runs its view's OnInitialUpdate.
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, BOOL makeVisible = TRUE);

  private:
    FrameFactory frameFactory_;
};

// One document at a time, shown by one view that fills the main frame; opening another file
// reuses the document.
class CSingleDocTemplate : public CDocTemplate {
  public:
    using FrameFactory = std::function<CFrameWnd*()>;
    CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);

    CDocument* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE) override;

  private:
    FrameFactory frameFactory_;
    CFrameWnd* frame_ = nullptr;
};

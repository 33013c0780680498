// The pages of the preferences sheet: the background of the main window, the monitor scale
// factors and the saving of documents. Each page holds its values in members that the caller
// fills before the sheet runs and reads back after "OK"; the application object's
// LoadPreferences, SavePreferences and OnPreferences (preferences.cpp) keep them in the profile.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/property_sheet.h"

// Limits of the monitor scale factors and of the autosave interval (minutes).
inline constexpr double kMinMonitorScale = 0.5;
inline constexpr double kMaxMonitorScale = 2.0;
inline constexpr int32_t kMinAutoSaveTime = 1;
inline constexpr int32_t kMaxAutoSaveTime = 32767;

// "Sfondo": a colour, or a picture centred, tiled or stretched over the background.
class CPrefBackgroundPage : public CPropertyPage {
  public:
    CPrefBackgroundPage();

    int32_t m_nMode = 0; // 0 colour, 1 picture
    QString m_strImageName;
    int32_t m_nImageMode = 0; // 0 centred, 1 tiled, 2 stretched
    uint32_t m_crColor = 0;   // 0x00BBGGRR

    // The colour button: the colour dialog on the page's colour and the stored custom colours.
    void OnColor();
    // The "..." button: a picture chosen with the file dialog.
    void OnBrowseImage();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void EnableControls();
    void ShowColor();
};

// "Scala monitor": the user's horizontal and vertical scale factors, and the screen's size in
// millimetres as the system gives it and as the factors make it.
class CPrefScalaMonitorPage : public CPropertyPage {
  public:
    CPrefScalaMonitorPage();

    double m_dUserWidth = 0;
    double m_dScreenWidth = 0;
    double m_dUserHeight = 0;
    double m_dScreenHeight = 0;
    QString m_strScaleH;
    QString m_strScaleV;
    double m_dScaleH = 1.0;
    double m_dScaleV = 1.0;

    void ComputeSizes();
    // Both factors must be numbers in [0.5, 2.0]: else a beep, and the focus on the first wrong one.
    BOOL OnKillActive() override;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
};

// "Salvataggio": the backup copy, the autosave with its interval and the default folder of
// documents.
class CPrefSavePage : public CPropertyPage {
  public:
    CPrefSavePage();

    BOOL m_bAutoSave = TRUE;
    BOOL m_bCreateBAK = TRUE;
    int32_t m_nAutoSaveTime = 1;
    QString m_strFolder;

    // The up-down control moved by delta (its up arrow gives -1): the interval goes the other
    // way, within [1, 32767].
    void OnDeltaPos(int32_t delta);
    // "Sfoglia...": the folder browser on the folder typed (the documents folder when empty).
    void OnBrowse();
    // The folder must exist; it is kept with a closing "/".
    BOOL OnKillActive() override;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void EnableControls();
};

// A scale factor as the user typed it: the whole text a number (C locale), else false.
bool ParseScaleFactor(const QString& text, double& value);

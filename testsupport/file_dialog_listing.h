// What the toolkit's file dialog shows a user: the files it lists in its folder under the filter
// chosen, and the files a stored filter names, made in a folder for the dialog to list.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace filedialogtest {

// The file names the dialog lists (and lets the user pick) in its folder, sorted, once they are
// exactly the names of awaited: the toolkit reads a folder in the background and filters its list
// again on a later turn of its event loop, so what it lists first may still lack names, or hold
// those of the filter chosen before. A list that never comes to be awaited is given as it stands
// after a bound far beyond any machine's slowness, for the caller to compare and show.
inline QStringList ListedFiles(QFileDialog& dialog, const QStringList& awaited = {}) {
    QStringList wanted = awaited;
    wanted.sort();
    QStringList listed;
    const auto read = [&] {
        listed.clear();
        const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (!view || !view->model()) return false;
        const QAbstractItemModel& model = *view->model();
        const QString folder = dialog.directory().absolutePath();
        for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model.index(row, 0, view->rootIndex());
            const QString name = index.data().toString();
            if ((model.flags(index) & Qt::ItemIsEnabled) &&
                QFileInfo(folder + QLatin1Char('/') + name).isFile())
                listed << name;
        }
        listed.sort();
        return listed == wanted;
    };
    if (!QTest::qWaitFor(read, 20000)) read();
    return listed;
}

// Chooses the filter as a user does, in the dialog's list of file types; the dialog sorts and
// filters its list again on a later turn of the event loop (ListedFiles waits for that).
inline void ChooseFilter(QFileDialog& dialog, int index) {
    dialog.selectNameFilter(dialog.nameFilters().value(index));
}

// A user who, for as long as this object lives, answers the save dialog that comes up: goes to
// folder, chooses the file type filter (0-based, -1 keeps the one shown), types the name in place
// of the one proposed and confirms with Return. A dialog that does not
// take the name is closed after a bound far beyond any machine's slowness, for the caller's checks
// to say so.
class SaveDialogUser {
  public:
    SaveDialogUser(const QString& folder, int filter, const QString& typed) {
        m_user.setInterval(10);
        QObject::connect(&m_user, &QTimer::timeout, [this, folder, filter, typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (dialog->property("handled").toBool()) {
                if (m_stillOpen.elapsed() > 30000) dialog->reject();
                return;
            }
            dialog->setProperty("handled", true);
            m_stillOpen.start();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            m_proposed = name->text();
            dialog->setDirectory(folder);
            if (filter >= 0) ChooseFilter(*dialog, filter);
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_user.start();
    }

    // The name the dialog proposed before the user typed.
    const QString& Proposed() const { return m_proposed; }

  private:
    QString m_proposed;
    QElapsedTimer m_stillOpen;
    QTimer m_user;
};

// The texts a user reads on the dialog: its labels, and its buttons that show; without the
// mnemonic marks.
inline QStringList DialogLabels(const QFileDialog& dialog) {
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text().remove(QLatin1Char('&'));
    return labels;
}
inline QStringList DialogButtons(const QFileDialog& dialog) {
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible()) buttons << button->text().remove(QLatin1Char('&'));
    return buttons;
}

// Makes an empty file of each name in folder.
inline void MakeFiles(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
    }
}

// Files of each extension, named in the case given, upper-cased and lower-cased (files from other
// systems often carry upper-case names): {"wmf", "emf"} gives "disegno.wmf", "DISEGNO.WMF",
// "disegno.emf", "DISEGNO.EMF".
// The extension "*" stands for every file: a name without a dot and one with an unknown extension.
inline QStringList NamedFiles(const QStringList& extensions) {
    QStringList names;
    for (const QString& extension : extensions) {
        if (extension == QStringLiteral("*")) {
            names << QStringLiteral("senza_estensione") << QStringLiteral("qualsiasi.xyz");
            continue;
        }
        const QString name = QStringLiteral("disegno.") + extension;
        names << name << name.toUpper() << name.toLower();
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

// A folder with an empty file of each name in it, and the names the dialog should list there
// under a filter naming extensions, sorted: every name but the stranger, which only the filter
// of every file ("*") lists too.
inline QStringList MakeFilesForFilter(const QString& folder, const QStringList& extensions) {
    const QStringList named = NamedFiles(extensions);
    const QString stranger = QStringLiteral("estraneo.xyz");
    MakeFiles(folder, named + QStringList{stranger});
    QStringList expected = named;
    if (extensions.contains(QStringLiteral("*"))) expected << stranger;
    expected.sort();
    return expected;
}

} // namespace filedialogtest

// What the toolkit's file dialog shows a user: the files it lists in its folder under the filter
// chosen, and the files a stored filter names, made in a folder for the dialog to list.
#pragma once

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QStringList>
#include <QTest>

namespace filedialogtest {

// The file names the dialog lists (and lets the user pick) in its folder, once every name of
// awaited is among them or two seconds have passed: the toolkit reads a folder in the background.
inline QStringList ListedFiles(QFileDialog& dialog, const QStringList& awaited = {}) {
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
        for (const QString& name : awaited)
            if (!listed.contains(name)) return false;
        return true;
    };
    if (!QTest::qWaitFor(read, 2000)) read();
    listed.sort();
    return listed;
}

// Chooses the filter as a user does, in the dialog's list of file types; the dialog sorts and
// filters its list again on its next turn of the event loop.
inline void ChooseFilter(QFileDialog& dialog, int index) {
    dialog.selectNameFilter(dialog.nameFilters().value(index));
    QTest::qWait(50);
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

} // namespace filedialogtest

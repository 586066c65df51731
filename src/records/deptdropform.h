#pragma once

#include "records/depttree.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTreeWidget;
class Tdm;
class WindowContext;

namespace interaction {
class Interaction;
}

/// The department picker: a borderless drop-down with the department tree that opens below a
/// control and hands back the picked node's three level names. Created once, hidden between uses.
class Tdeptdropform : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 217;
    static constexpr int DesignHeight = 257;
    /// The deepest level that can be picked (0 first level, 2 third level).
    static constexpr int MaxPickLevel = 2;

    /// A child of the context's owner.
    explicit Tdeptdropform(WindowContext& context);

    /// Replaces the tree with the file's (where the archive keeps it); throws like
    /// depttree::readFile (a level error keeps the nodes before the bad line).
    void loadFile(const QString& path);
    /// Reads the tree again, as every pick does: another clerk of a server archive may have changed
    /// it. A tree that cannot be read whole keeps what is shown (its failure is told where it is
    /// edited).
    void refresh();

    DeptForest tree() const;
    void setTree(const DeptForest& tree);
    QStringList firstLevelNames() const;

    /// Opens below `control` and waits (processing events) until the picker hides. The three names
    /// of the node picked with OK or a double click, following the node's level; none otherwise.
    /// A node below the third level cannot be picked: OK leaves the picker open.
    std::optional<depttree::DeptNames> pickdept(QWidget* control);

    void BitBtn1Click();
    void BitBtn2Click();

signals:
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The widgets; tests find them by their object names.
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* BitBtn1 = nullptr; ///< OK
    QPushButton* BitBtn2 = nullptr; ///< Cancel

    interaction::Interaction& m_ui;
    Tdm& m_dm;
    bool m_ok = false;
};

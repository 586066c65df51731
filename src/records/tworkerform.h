#pragma once

#include "records/statuschange.h"
#include "records/workerpages.h"

#include <QDialog>
#include <array>

class ChoiceBox;
class DataGrid;
class DateEdit;
class FieldLinks;
class PersonPhotos;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class Tdm;
class WindowContext;
class WorkerPrint;

namespace engine {
class Query;
}

/// The personnel browser: the person list of the on-the-job or departed view, the person page,
/// the seven detail pages and the notes, all bound to the data module's shared queries. Created
/// once at start-up; closing hides it.
class Tworkerform : public QDialog
{
    Q_OBJECT

public:
    explicit Tworkerform(WindowContext& context);
    ~Tworkerform() override;

    /// The departed view (status 2) or the on-the-job view (status 1).
    void setview(bool departed);

    /// Whether photos are files (photo/<ID>.jpg) or the `picture` field; set by the main window.
    void setPhotoOnDisk(bool onDisk) { m_photoOnDisk = onDisk; }

    int activePage() const;
    void setActivePage(int page);

    // The user's actions, as the buttons and boxes fire them.
    void fieldChosen(int index);
    void valueChanged(const QString& text);
    void showAllPersons();
    void personTitleClicked(int column);
    void detailTitleClicked(int page, int column);
    void addClick();
    void saveClick();
    void cancelClick();
    void deleteClick();
    void leaveBirth();
    /// 身份证号 was typed into: converted, checked, and an empty 生日 and 性别 filled from it.
    void leaveIdNumber();
    void leaveDate1();
    void leaveDate2();

    // Controls, for the actions of the other windows and for tests.
    std::array<DataGrid*, workerpages::PageCount> detailGrids{};

    /// The person page's box of a field ("id", "name", "birth", ...).
    QWidget* personBox(const QString& field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets; tests find them by their object names.
    QComboBox* fieldChooser = nullptr;
    QComboBox* valueBox = nullptr;
    QLineEdit* currentName = nullptr;
    QLineEdit* currentId = nullptr;
    QPushButton* showAllButton = nullptr;
    DataGrid* personGrid = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* personPage = nullptr;
    QPlainTextEdit* notesEdit = nullptr;
    QPushButton* saveLink = nullptr;
    QPushButton* cancelLink = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* statusButton = nullptr;
    QPushButton* redeployButton = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* exitButton = nullptr;
    QLabel* stampLabel = nullptr;
    QLabel* filePhoto = nullptr;
    QLabel* databasePhoto = nullptr;
    QPushButton* choosePhotoButton = nullptr;
    QPushButton* clearPhotoButton = nullptr;
    QLabel* idNumberMark = nullptr;     ///< beside 身份证号, its findings as the tooltip
    QLabel* contractFindings = nullptr; ///< under the contracts grid
    QLabel* lastChangeLabel = nullptr;  ///< under the photo: who changed the person last (server archive)

    QWidget* createTopStrip();
    void createPersonList();
    void createPages();
    void createPersonPage();
    ChoiceBox* addPersonChoiceBox(const QString& field, bool dept);
    QVBoxLayout* createPhotoColumn();
    void createStamp();
    QWidget* idNumberCell(QWidget* box);
    void showIdNumberMark();
    /// 退休年龄, 退休日期 and 年休假 of the current person, as of the data module's clock.
    void showPersonDates();
    /// The identity-number mark and the dates, which follow the same changes of the person's row.
    void showPersonFacts();
    /// "最后修改：<login> <time>" of the current person and his rows, where the archive logs changes:
    /// read once the list has painted, however many changes of the person asked for it meanwhile
    /// (an opening moves, resets and changes state at once), so that a move waits for no
    /// look-up on the server.
    void showLastChange();
    void readLastChange();
    void createDetailPages();
    QWidget* createContractsPage(DataGrid* grid);
    /// The labour-contract findings of the current person for today, under the contracts grid.
    void showContractFindings();
    void createButtons();
    void createConnections();
    void showPhotos();
    /// The person query and the seven detail queries, each selected to the current person.
    void openQueries();
    void reloadAfterFileChange();
    void changeStatus();
    /// What the status button moves the current person to in the view shown.
    statuschange::Status newStatusOfButton() const;
    void redeploy();

    ChoiceBox* addChoiceBox(const QString& field);
    void bindPersonBox(QWidget* box, const QString& field);
    void pageChanged(int page);
    void applySort(workerpages::SortCycle& cycle, DataGrid* grid, engine::Query* query, int column);
    void clearValueBox();
    void applyWhere(const QString& where);
    void applyRights();
    /// A login while the window exists: the new right applies at once.
    void sessionChanged();
    void updatePageButtons();
    engine::Query* pageQuery(int page) const;
    void recomputeYears(const QString& dateField, const QString& targetField, bool pastOnly);
    void pickDepartment(QWidget* below);
    void openListEditor(const QString& field);
    QString filterFieldOfChoice() const;

    WindowContext& m_context;
    Tdm& m_dm;
    bool m_photoOnDisk = false;
    bool m_departedView = false;
    FieldLinks* m_personLinks = nullptr;
    FieldLinks* m_currentLinks = nullptr;
    PersonPhotos* m_photos = nullptr;
    WorkerPrint* m_print = nullptr;
    QHash<QString, QWidget*> m_personBoxes;
    std::array<workerpages::SortCycle, workerpages::PageCount> m_sortCycles{};
    workerpages::SortCycle m_personSort;
    int m_shownPage = workerpages::PersonPage;
    bool m_patternRejected = false; ///< the value box holds a text that is no valid pattern
    QTimer* m_lastChangeTimer = nullptr;
};

/*
 * Builds a single-page preferences window holding the launch-scan box, four smart-group threshold
 * pop-ups in a form, the delete-prompt box and a Saved Space link, all bound to the shared
 * settings record. reload copies the record into the controls while m_reloading is set. A user
 * edit runs changed, which writes every control back into the record and calls save to write the
 * defaults file. The record is reloaded whenever the window is shown or activated, and the static
 * readSettings fills it from the defaults file at launch.
 */
#include "preferences/TWPrefrences.h"

#include "controls/TWLocalizedBox.h"
#include "controls/TWLocalizedLinkButton.h"
#include "controls/TWLocalizedPop.h"
#include "controls/TWLocalizedText.h"
#include "platform/TWUserDefaults.h"
#include "settings/TWStoreObject.h"
#include "support/TWMultilingualManager.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Item i of each pop-up stands for index i of the record's mapping
// (miniSize, smallerSize, inDays, outDays).
void setUpPop(TWLocalizedPop *pop, const QString &name)
{
    // Named so code and tests can find each pop-up, and AdjustToContents sizes it to its widest
    // item text.
    pop->setObjectName(name);
    pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void addRow(QFormLayout *form, TWLocalizedText *label, QWidget *field)
{
    // The buddy receives the label's mnemonic and is tied to the label for screen readers.
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

// Qt::Window makes it a separate top-level window even with a parent. The record is taken before
// the controls are built so that reload below has it.
TWPrefrences::TWPrefrences(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_store(TWStoreObject::store())
{
    setObjectName(QStringLiteral("TWPrefrences"));
    setWindowTitle(TWMultilingualManager::LocalizedString("Preferences"));

    m_autoScan = new TWLocalizedBox(QStringLiteral("Scan the Downloads folder automatically at launch"), this);
    m_autoScan->setObjectName(QStringLiteral("autoScanBox"));

    auto *groups = new QGroupBox(TWMultilingualManager::LocalizedString("Smart groups"), this);
    // Item order must match the record's index mapping, so a stored 2 here selects 50 MB.
    m_largeMinsize = new TWLocalizedPop(QStringList{"5 MB", "20 MB", "50 MB", "100 MB"}, groups);
    setUpPop(m_largeMinsize, QStringLiteral("largeMinsizePop"));
    m_smallerMax = new TWLocalizedPop(QStringList{"5 KB", "20 KB", "50 KB", "100 KB"}, groups);
    setUpPop(m_smallerMax, QStringLiteral("smallerMaxPop"));
    m_lastAccesed = new TWLocalizedPop(QStringList{"180 days", "90 days", "30 days"}, groups);
    setUpPop(m_lastAccesed, QStringLiteral("lastAccesedPop"));
    m_oldFlag = new TWLocalizedPop(QStringList{"360 days", "720 days", "1080 days"}, groups);
    setUpPop(m_oldFlag, QStringLiteral("oldFlagPop"));

    auto *form = new QFormLayout(groups);
    // Fields keep their size hint instead of stretching to the form's width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    addRow(form, new TWLocalizedText(QStringLiteral("Large Files: larger than"), groups), m_largeMinsize);
    addRow(form, new TWLocalizedText(QStringLiteral("Small Files: smaller than"), groups), m_smallerMax);
    addRow(form, new TWLocalizedText(QStringLiteral("Recent: used within the last"), groups), m_lastAccesed);
    addRow(form, new TWLocalizedText(QStringLiteral("Old Files: added more than"), groups), m_oldFlag);
    auto *nextScan = new TWLocalizedText(QStringLiteral("Changes apply from the next scan."), groups);
    nextScan->setWordWrap(true);
    form->addRow(nextScan);

    m_deletePrompt = new TWLocalizedBox(QStringLiteral("Ask before deleting"), this);
    m_deletePrompt->setObjectName(QStringLiteral("deletePromptBox"));

    m_savedSpace = new TWLocalizedLinkButton(QStringLiteral("Show Saved Space"), this);
    m_savedSpace->setObjectName(QStringLiteral("savedSpaceButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(m_autoScan);
    layout->addWidget(groups);
    layout->addWidget(m_deletePrompt);
    // AlignLeft keeps the link button at its own width instead of spanning the column.
    layout->addWidget(m_savedSpace, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // The window takes exactly its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the connections below, so setting the first values writes nothing back.
    reload();

    connect(m_autoScan, &QCheckBox::toggled, this, &TWPrefrences::changed);
    connect(m_deletePrompt, &QCheckBox::toggled, this, &TWPrefrences::changed);
    for (TWLocalizedPop *pop : {m_largeMinsize, m_smallerMax, m_lastAccesed, m_oldFlag})
        connect(pop, &QComboBox::currentIndexChanged, this, &TWPrefrences::changed);
    connect(m_savedSpace, &QPushButton::clicked, this, &TWPrefrences::savedSpaceRequested);
    // Escape closes the window, and showing it again reloads the record through showEvent.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

TWPrefrences::~TWPrefrences() = default;

void TWPrefrences::reload()
{
    // Only the record changes the controls here; writing it back would be
    // a write of nothing.
    m_reloading = true;
    // An out-of-range index selects nothing. A stored 3 in the three-item recent pop-up leaves it
    // blank, and changed then keeps the 3 in the record.
    const auto indexIn = [](TWLocalizedPop *pop, qint64 index) {
        pop->setCurrentIndex(index >= 0 && index < pop->count() ? int(index) : -1);
    };
    m_autoScan->setChecked(m_store->autoScan());
    indexIn(m_largeMinsize, m_store->largeMinsizeIndex());
    indexIn(m_smallerMax, m_store->smallerMaxIndex());
    indexIn(m_lastAccesed, m_store->lastAccesedIndex());
    indexIn(m_oldFlag, m_store->oldFlagIndex());
    // Inverted: a checked box means the record does not hide the prompt.
    m_deletePrompt->setChecked(!m_store->is_hidden_delete_prompt());
    // Every signal the setters above emitted reached changed and returned at once.
    m_reloading = false;
}

void TWPrefrences::changed()
{
    // Set only while reload fills the controls, whose signals would otherwise write the same
    // values straight back.
    if (m_reloading)
        return;
    // Each control is written, not only the one whose signal arrived.
    m_store->setAutoScan(m_autoScan->isChecked());
    // An index the record holds but no item stands for (a hand-edited file)
    // stays as it is until the user picks an item.
    if (m_largeMinsize->currentIndex() >= 0)
        m_store->setLargeMinsizeIndex(m_largeMinsize->currentIndex());
    if (m_smallerMax->currentIndex() >= 0)
        m_store->setSmallerMaxIndex(m_smallerMax->currentIndex());
    if (m_lastAccesed->currentIndex() >= 0)
        m_store->setLastAccesedIndex(m_lastAccesed->currentIndex());
    if (m_oldFlag->currentIndex() >= 0)
        m_store->setOldFlagIndex(m_oldFlag->currentIndex());
    // An unchecked box stores true, which hides the delete prompt.
    m_store->setIs_hidden_delete_prompt(!m_deletePrompt->isChecked());
    save();
}

void TWPrefrences::save()
{
    TWUserDefaults &defaults = TWUserDefaults::standardUserDefaults();
    defaults.setValue(QLatin1String(kAutoScanKey), m_store->autoScan());
    QString error;
    // A failed save is only logged, and the record in memory keeps the new values.
    if (!TWStoreObject::storeTo(defaults, &error))
        qWarning("Tarnwick: the settings could not be saved: %s", qPrintable(error));
}

void TWPrefrences::showEvent(QShowEvent *event)
{
    // Reloading first means the window is drawn with the record's current values.
    reload();
    QWidget::showEvent(event);
}

bool TWPrefrences::event(QEvent *event)
{
    // The delete confirmation's "Don't show this again" may have changed the
    // record while the window stood open behind the main one.
    if (event->type() == QEvent::WindowActivate)
        reload();
    return QWidget::event(event);
}

void TWPrefrences::readSettings()
{
    TWUserDefaults &defaults = TWUserDefaults::standardUserDefaults();
    TWStoreObject::readFrom(defaults);
    // Only a boolean under the key replaces the value. A missing or differently typed value leaves
    // what readFrom set.
    if (const QJsonValue autoScan = defaults.value(QLatin1String(kAutoScanKey)); autoScan.isBool())
        TWStoreObject::store()->setAutoScan(autoScan.toBool());
}

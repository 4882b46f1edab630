// The gate manager: default gates, naming new gates, slots, the document element, what rebuilds the table,
// the gate menu, copies, and a table that stays unmapped while no gate passes anything.
#include "kit/TDialogRunner.h"
#include "plots/TGateNameQuestion.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateItem.h"
#include "regions/TGateListItem.h"
#include "regions/TGateManager.h"
#include "regions/TGateNameValidator.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "support/TTraceRecorder.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace
{
// Tests the gate manager through its lookup table, which turns a word of region bits into a word
// of gate bits: the region in slot s is bit s of the index, and gate g is bit g of the value. With
// R1 in slot 0 and gate 0 defined as "R1", entry 1 holds 1. Most tests put regions in with
// addRegion(), name and define gates, then read single entries to see which gates pass. Rebuilds
// are counted through trace lines, and writeManager() and readManager() carry a manager through a
// document element and back.
TRegion* addRegion(TGateManager& manager, const QString& name, int slot)
{
    auto* region = new TRectRegion;
    region->setName(name);
    return manager.regionManager()->setRegion(region, slot);
}

// The name goes last because a nameless gate stays out of the table: on a fresh slot the
// definition then rebuilds nothing and the name rebuilds once. On a gate that already has a name,
// both calls can rebuild.
void define(TGate* gate, const QString& name, const QString& definition)
{
    gate->setDefinition(definition);
    gate->setName(name);
}

// Resident pages of the table, found without reading it.
size_t residentTablePages(const TGateManager& manager)
{
    // Reading entries would fault their pages in and spoil the count, so the kernel is asked
    // instead.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(manager.lookupTable());
    // mincore() needs a page-aligned address, so the start is rounded up and the end down. With
    // 4096-byte pages a table at 0x1010 is counted from 0x2000. Partial pages at either end are
    // left out.
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + sizeof(quint32) * size_t(TGateManager::kTableSize)) & ~(page - 1);
    std::vector<unsigned char> resident((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0)
        return size_t(-1);
    size_t count = 0;
    for (unsigned char r : resident)
        count += r & 1u;
    return count;
}

// Takes a fresh document, since a document holds a single root element. The returned element
// belongs to that document, which must stay alive while it is read, and it is null if no
// gateManager child was written.
QDomElement writeManager(TGateManager& manager, QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    manager.writeXML(document, root, {});
    return root.firstChildElement(QStringLiteral("gateManager"));
}

// Reading takes two passes, and resolveXML() comes after readXML(), so callers look at gates and
// table entries only when both are done.
void readManager(TGateManager& manager, QDomDocument& document, const QDomElement& element)
{
    manager.readXML(document, element, {});
    manager.resolveXML(document, element, {});
}
} // namespace

TEST(GateManager, NewManagerHasThirtyTwoFreeColouredGates)
{
    TGateManager manager;
    EXPECT_EQ(manager.gateCount(), 32);
    // The six hues repeat along the slots: gate 6 has hue 0 again, and gate 31 has hue 40 because
    // 31 % 6 is 1.
    const int hues[] = {0, 40, 120, 180, 240, 300};
    for (int i = 0; i < 32; ++i)
    {
        const TGate* gate = manager.gate(i);
        ASSERT_TRUE(gate) << i;
        EXPECT_TRUE(gate->name().isEmpty());
        EXPECT_TRUE(gate->definition().isEmpty());
        EXPECT_FALSE(gate->isColorGate());
        EXPECT_EQ(gate->gateIndex(), i);
        // The shift is done on an unsigned value because bit 31 does not fit a signed int.
        EXPECT_EQ(gate->bit(), quint32(1) << i);
        EXPECT_EQ(gate->color(), QColor::fromHsv(hues[i % 6], 255, 255)) << i;
        EXPECT_EQ(gate->gateManager(), &manager);
    }
    EXPECT_EQ(manager.gate(31)->bit(), 0x80000000u);
    EXPECT_EQ(manager.gate(32), nullptr);
    EXPECT_EQ(manager.gate(-1), nullptr);
    EXPECT_EQ(manager.firstFreeIndex(), 0);
    // All 32 gates have an empty name here, yet an empty name must find none of them.
    EXPECT_EQ(manager.findGate(QString()), nullptr);
    EXPECT_EQ(manager.findGate(QStringLiteral("Gate1")), nullptr);
    EXPECT_TRUE(manager.isLookupTableClear());
    EXPECT_EQ(manager.regionManager()->objectName(), QStringLiteral("regionManager"));
    EXPECT_EQ(manager.analysisMethod(), nullptr);
    TAnalysisMethod method;
    EXPECT_EQ(method.gateManager()->analysisMethod(), &method);
}

// Tests and methods make many managers: one whose gates pass nothing never maps its 64 MiB.
TEST(GateManager, TableStaysUnmappedWhileNoGatePassesAnything)
{
    TTraceRecorder trace;
    TGateManager manager;
    addRegion(manager, QStringLiteral("R1"), 0);
    // Three ways to pass nothing: a region that does not exist, two operands without an operator,
    // and a valid definition on a gate without a name.
    define(manager.gate(0), QStringLiteral("Unknown"), QStringLiteral("R1 AND Rx"));
    define(manager.gate(1), QStringLiteral("Broken"), QStringLiteral("R1 R1"));
    manager.gate(2)->setDefinition(QStringLiteral("R1")); // unnamed
    // One page is allowed for, so a stray access to a single entry does not fail the test.
    EXPECT_LE(residentTablePages(manager), 1u);
    EXPECT_TRUE(manager.isLookupTableClear());

    define(manager.gate(3), QStringLiteral("G"), QStringLiteral("R1"));
    EXPECT_FALSE(manager.isLookupTableClear());
    // Index 0xFFFFFF has all 24 region bits set, R1's among them, and gate 3 contributes 1 << 3 =
    // 8.
    EXPECT_EQ(manager.lookupTable()[0xFFFFFF], 8u);
    // Taking the name away removes the gate from the table although its definition stays, which
    // leaves no gate that passes.
    manager.gate(3)->setName(QString());
    EXPECT_TRUE(manager.isLookupTableClear());
    EXPECT_EQ(manager.lookupTable()[0xFFFFFF], 0u);
    // A conjunction touches only the blocks it passes in.
    TGateManager high;
    addRegion(high, QStringLiteral("Top"), 23);
    addRegion(high, QStringLiteral("Next"), 22);
    define(high.gate(0), QStringLiteral("G"), QStringLiteral("Top AND Next"));
    // Slots 23 and 22 are bits 0x800000 and 0x400000, so 0xC00000 is the lowest index at which
    // both regions are set.
    EXPECT_EQ(high.lookupTable()[0xC00000], 1u);
    // Both top bits are set in the last quarter of the table, 4 Mi entries of 4 bytes, hence 16
    // MiB. The extra page leaves room for one access outside that block.
    EXPECT_LE(residentTablePages(high), (size_t(16) << 20) / size_t(sysconf(_SC_PAGESIZE)) + 1);
}

// A gate made for a method shows in the method's tree under "Gate List", named as the gate.
TEST(GateManager, NewGateOfAMethodJoinsItsGateList)
{
    TAnalysisMethod method;
    TRegion* r1 = addRegion(*method.gateManager(), QStringLiteral("R1"), 0);
    TGateListItem* list = method.gateListItem();
    ASSERT_NE(list, nullptr);
    // The list may already hold items, so the new one is expected at this index, right after them.
    const int before = list->childCount();
    TGate* gate = method.gateManager()->newGate(nullptr, r1, QString());
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(list->childCount(), before + 1);
    auto* item = qobject_cast<TGateItem*>(list->child(before));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->gate(), gate);
    EXPECT_EQ(item->name(0), QStringLiteral("Gate1"));
    // Asking again for R1 returns the existing gate, so the tree must not gain a second item for
    // it.
    method.gateManager()->newGate(nullptr, r1, QString());
    EXPECT_EQ(list->childCount(), before + 1) << "the same definition gives the same gate, no second item";
}

TEST(GateManager, NewGateNamesAndFindsGates)
{
    TGateManager manager;
    TRegion* r1 = addRegion(manager, QStringLiteral("R1"), 0);
    TRegion* r2 = addRegion(manager, QStringLiteral("R2"), 1);
    TRegion* r3 = addRegion(manager, QStringLiteral("R3"), 2);
    TRegion* r4 = addRegion(manager, QStringLiteral("R4"), 3);
    EXPECT_EQ(manager.newGate(nullptr, nullptr, QString()), nullptr);

    TGate* first = manager.newGate(nullptr, r1, QString());
    // A new gate takes the lowest free slot, which the following checks rely on when they expect
    // slots 1 and 2.
    ASSERT_EQ(first, manager.gate(0));
    EXPECT_EQ(first->name(), QStringLiteral("Gate1"));
    EXPECT_EQ(first->definition(), QStringLiteral("R1"));
    EXPECT_EQ(first->color(), TGateManager::defaultColor(0));
    EXPECT_EQ(manager.lookupTable()[1], 1u);
    EXPECT_EQ(manager.newGate(nullptr, r1, QString()), first);
    TGate* second = manager.newGate(nullptr, r2, QString());
    ASSERT_EQ(second, manager.gate(1));
    EXPECT_EQ(second->name(), QStringLiteral("Gate2"));

    TGate* restricted = manager.newGate(first, r2, QString());
    ASSERT_EQ(restricted, manager.gate(2));
    // A gate made inside another is named after the parent gate and the region, joined by a dot.
    EXPECT_EQ(restricted->name(), QStringLiteral("Gate1.R2"));
    // The parentheses keep the parent definition together; without them a parent such as "A OR B"
    // would join only its last operand to the new region if AND binds tighter.
    EXPECT_EQ(restricted->definition(), QStringLiteral("(R1) AND R2"));
    // Word 3 means inside R1 and R2, which passes gates 0, 1 and 2: 1 + 2 + 4 = 7. Word 1 lacks R2
    // and passes gate 0 alone.
    EXPECT_EQ(manager.lookupTable()[3], 7u);
    EXPECT_EQ(manager.lookupTable()[1], 1u);

    // The proposed name is already a region's, so it gets the suffix -2; the next request finds R1
    // and R1-2 both taken and gets -3.
    EXPECT_EQ(manager.newGate(nullptr, r3, QStringLiteral("R1"))->name(), QStringLiteral("R1-2"));
    EXPECT_EQ(manager.newGate(nullptr, r4, QStringLiteral("R1"))->name(), QStringLiteral("R1-3"));
    EXPECT_EQ(manager.findGate(QStringLiteral("R1-3")), manager.gate(4));
    EXPECT_EQ(manager.findGate(QStringLiteral("r1-3")), nullptr);

    // A slot counts as free while its gate has no name, so naming gates uses the slots up until
    // firstFreeIndex() returns -1.
    for (int i = manager.firstFreeIndex(); i >= 0; i = manager.firstFreeIndex())
    {
        // Blocking the gate's signals spares the manager a table rebuild for each of the filler
        // names.
        const QSignalBlocker quiet(manager.gate(i));
        manager.gate(i)->setName(QStringLiteral("Full%1").arg(i));
    }
    auto* r5 = addRegion(manager, QStringLiteral("R5"), 4);
    // No other gate has the definition R5, so a new slot would be needed, and with none left the
    // result is null.
    EXPECT_EQ(manager.newGate(nullptr, r5, QString()), nullptr);
}

// The name is asked through the dialog seam; a taken name is refused with the critical message and asked
// again, an empty answer or Cancel makes no gate.
TEST(GateManager, NewGateAsksForAFreeName)
{
    TGateManager manager;
    TRegion* r1 = addRegion(manager, QStringLiteral("R1"), 0);
    TRegion* r2 = addRegion(manager, QStringLiteral("R2"), 1);
    struct Answer
    {
        int result;
        QString text;
    };
    std::vector<Answer> answers;
    std::vector<TDialogRunner::Request> seen;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        // The copy is taken before the answer is overwritten below, so seen[i].answer keeps the
        // name that the dialog proposed.
        seen.push_back(request);
        // The message about a taken name is acknowledged here without using up an entry of
        // answers, which holds one entry for each name prompt and must not run out.
        if (request.text != QStringLiteral("Enter the new gate name:"))
            return 1;
        const Answer answer = answers.front();
        answers.erase(answers.begin());
        request.answer = answer.text;
        return answer.result;
    });
    // The window layer's question, which the model takes the answer of.
    const auto ask = [&manager](const QString& proposed) { return TGateNameQuestion::ask(manager, proposed); };

    // The first answer clashes with region R1, so the requests run prompt, message, prompt. The
    // second answer loses its spaces and parentheses and becomes MyGate.
    answers = {{1, QStringLiteral("R1")}, {1, QStringLiteral(" My (Gate)")}};
    TGate* gate = manager.newGate(nullptr, r1, QString(), ask);
    ASSERT_EQ(gate, manager.gate(0));
    EXPECT_EQ(gate->name(), QStringLiteral("MyGate"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, QStringLiteral("New Gate Name"));
    EXPECT_EQ(seen[0].answer, QStringLiteral("Gate1"));
    EXPECT_EQ(seen[1].title, QStringLiteral("New Gate Name"));
    EXPECT_EQ(seen[1].text, QStringLiteral("The name\n\nR1\n\n is already used by another gate or region.\n"
                                           "Please choose a different name."));
    // The second prompt starts again from the proposed name and not from the refused one.
    EXPECT_EQ(seen[2].answer, QStringLiteral("Gate1"));

    // Cancel counts as a refusal even with text typed, and so does an accepted but empty name.
    for (const Answer& refusal : {Answer {0, QStringLiteral("Other")}, Answer {1, QString()}})
    {
        answers = {refusal};
        EXPECT_EQ(manager.newGate(nullptr, r2, QString(), ask), nullptr);
        // Slot 0 holds MyGate; index 1 still being free shows that a refusal uses up no slot.
        EXPECT_EQ(manager.firstFreeIndex(), 1);
    }
    // A taken name asked again and then cancelled.
    answers = {{1, QStringLiteral("MyGate")}, {0, QStringLiteral("x")}};
    EXPECT_EQ(manager.newGate(nullptr, r2, QString(), ask), nullptr);
    // Both entries being gone proves that the taken name led to a second prompt, and that the
    // Cancel there ended the questions.
    EXPECT_TRUE(answers.empty());
}

TEST(GateManager, GateNameValidatorRemovesWhatDefinitionsCannotHold)
{
    const struct
    {
        QString text;
        int position;
        QString cleaned;
        // The cursor moves left by the number of characters removed before it: in "R (1)" three
        // go, so 5 becomes 2, while in "a  b" one of the two spaces lies before position 2, giving
        // 1. Positions count UTF-16 units, so the two letters outside the basic plane take two
        // each and 5 becomes 4; their surrogate pairs must stay whole.
        int newPosition;
    } cases[] = {{"R (1)", 5, "R1", 2}, {"a  b", 2, "ab", 1}, {QString::fromUtf8("µ\u00A0x\x01"), 4, QString::fromUtf8("µx"), 2},
                 {QString::fromUtf8("𝔸(𝔹"), 5, QString::fromUtf8("𝔸𝔹"), 4}, {"", 0, "", 0}};
    TGateNameValidator validator;
    for (const auto& c : cases)
    {
        QString text = c.text;
        int position = c.position;
        // validate() edits both arguments in place, which is why the loop works on copies of the
        // table's values.
        EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
        EXPECT_EQ(text, c.cleaned);
        EXPECT_EQ(position, c.newPosition) << qPrintable(c.text);
    }
}

TEST(GateManager, SetGateReplacesAndDeletes)
{
    TGateManager manager;
    addRegion(manager, QStringLiteral("R1"), 0);
    // QPointer turns null when the gate is destroyed, which is how the test sees that replacing it
    // deletes it.
    QPointer<TGate> old = manager.gate(31);
    define(old, QStringLiteral("Last"), QStringLiteral("R1"));
    EXPECT_EQ(manager.lookupTable()[1], 0x80000000u);
    QSignalSpy changed(&manager, &TGateManager::signalGateManagerChanged);
    auto* gate = new TGate;
    // On success the manager becomes the parent and owner of the gate, so the test does not delete
    // it.
    EXPECT_TRUE(manager.setGate(gate, 31));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(manager.gate(31), gate);
    EXPECT_EQ(gate->parent(), &manager);
    EXPECT_EQ(gate->bit(), 0x80000000u);
    EXPECT_EQ(changed.count(), 1);
    // The new gate is connected: naming it rebuilds.
    define(gate, QStringLiteral("Again"), QStringLiteral("NOT R1"));
    // NOT R1 passes word 0 and fails word 1, the reverse of the replaced gate, so no bit of the
    // old definition may remain.
    EXPECT_EQ(manager.lookupTable()[0], 0x80000000u);
    EXPECT_EQ(manager.lookupTable()[1], 0u);

    // A refused gate stays with the caller, without parent or index, so the unique_ptr remains its
    // owner and frees it.
    auto outside = std::make_unique<TGate>();
    EXPECT_FALSE(manager.setGate(outside.get(), 32));
    EXPECT_FALSE(manager.setGate(outside.get(), -1));
    EXPECT_FALSE(manager.setGate(nullptr, 3));
    EXPECT_EQ(outside->parent(), nullptr);
    EXPECT_EQ(outside->gateIndex(), -1);

    QPointer<TGate> cleared = manager.gate(5);
    // Clearing destroys the gates but keeps 32 slots, now null. A null slot is not a free one, so
    // firstFreeIndex() returns -1 and callers of gate() must expect null even for a valid index.
    manager.clearGates();
    EXPECT_TRUE(cleared.isNull());
    EXPECT_EQ(manager.gate(5), nullptr);
    EXPECT_EQ(manager.gateCount(), 32);
    EXPECT_TRUE(manager.isLookupTableClear());
    EXPECT_EQ(manager.lookupTable()[0], 0u);
    EXPECT_EQ(manager.firstFreeIndex(), -1);
}

TEST(GateManager, DocumentKeepsNamedGatesInTheirSlots)
{
    TGateManager manager;
    manager.setObjectName(QStringLiteral("gm"));
    addRegion(manager, QStringLiteral("R1"), 0);
    addRegion(manager, QStringLiteral("R2"), 1);
    define(manager.gate(0), QStringLiteral("First"), QStringLiteral("R1 OR R2"));
    define(manager.gate(5), QStringLiteral("Sixth"), QStringLiteral("NOT R2"));
    manager.gate(5)->setColorGate(true);
    manager.gate(5)->setColor(QColor(0, 255, 0));
    QDomDocument document;
    const QDomElement element = writeManager(manager, document);
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("TGateManager"));
    EXPECT_EQ(element.attribute(QStringLiteral("objectName")), QStringLiteral("gm"));
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child.tagName());
    // Just the two named gates are written, in slot order, followed by the regions; the other 30
    // gates leave no element.
    EXPECT_EQ(children, (QStringList {"gate", "gate", "regionManager"}));
    const QDomElement sixth = element.firstChildElement().nextSiblingElement();
    EXPECT_EQ(sixth.attribute(QStringLiteral("class")), QStringLiteral("TGate"));
    EXPECT_EQ(sixth.attribute(QStringLiteral("gateIndex")), QStringLiteral("5"));
    EXPECT_EQ(sixth.attribute(QStringLiteral("gateName")), QStringLiteral("Sixth"));
    EXPECT_EQ(sixth.attribute(QStringLiteral("definition")), QStringLiteral("NOT R2"));
    EXPECT_EQ(sixth.attribute(QStringLiteral("colorGate")), QStringLiteral("true"));
    // The colour is written as alpha, red, green and blue in hex, so opaque green gives ff00ff00.
    EXPECT_EQ(sixth.attribute(QStringLiteral("color")), QStringLiteral("ff00ff00"));

    TAnalysisMethod method;
    TGateManager& copy = *method.gateManager();
    QSignalSpy changed(&copy, &TGateManager::signalGateChanged);
    readManager(copy, document, element);
    // A lower bound is enough, as reading may announce several gates.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(copy.objectName(), QStringLiteral("gm"));
    for (int i = 0; i < 32; ++i)
    {
        const TGate* gate = copy.gate(i);
        ASSERT_TRUE(gate) << i;
        EXPECT_EQ(gate->name().isEmpty(), i != 0 && i != 5) << i;
        if (i != 0 && i != 5) {
            // Slots without an element come back black and not in the default hue that a new
            // manager gives them.
            EXPECT_EQ(gate->color(), QColor(Qt::black)) << i;
        }
    }
    EXPECT_TRUE(copy.gate(5)->isColorGate());
    EXPECT_EQ(copy.gate(5)->color(), QColor(0, 255, 0));
    EXPECT_FALSE(copy.gate(0)->isColorGate());
    ASSERT_TRUE(copy.regionManager()->findRegion(QStringLiteral("R2")));
    // Word 0 is outside both regions and passes only gate 5, 1 << 5 = 32. Word 1 is inside R1 and
    // adds gate 0, giving 33. Word 2 is inside R2, which fails NOT R2 and leaves gate 0, giving 1.
    EXPECT_EQ(copy.lookupTable()[0], 32u);
    EXPECT_EQ(copy.lookupTable()[1], 33u);
    EXPECT_EQ(copy.lookupTable()[2], 1u);
}

TEST(GateManager, GateElementsAreReadLeniently)
{
    // A missing index or one outside 0 to 31 drops the gate, but text that is no number lands in
    // slot 0. TRUE and trueish both switch the flag on while yes does not. An unreadable colour
    // becomes black, and the alpha part is ignored, so 80ff0000 is read as opaque red.
    const struct
    {
        const char* index;
        int slot; // -1: skipped
        const char* colorGate;
        bool isColorGate;
        const char* color;
        QColor expected;
    } cases[] = {
        {"32", -1, "true", true, "ff0000ff", Qt::blue},    {"-1", -1, "true", true, "ff0000ff", Qt::blue},
        {"x", 0, "TRUE", true, "80ff0000", QColor(255, 0, 0)}, {"7", 7, "yes", false, "ff00ff00", QColor(0, 255, 0)},
        {"31", 31, "trueish", true, "zz", Qt::black},      {nullptr, -1, "true", true, "ff0000ff", Qt::blue},
    };
    for (const auto& c : cases)
    {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("gateManager"));
        document.appendChild(element);
        QDomElement gate = document.createElement(QStringLiteral("gate"));
        // A null index leaves the attribute out altogether, which is a different case from an
        // unreadable one.
        if (c.index)
            gate.setAttribute(QStringLiteral("gateIndex"), QString::fromLatin1(c.index));
        gate.setAttribute(QStringLiteral("gateName"), QStringLiteral("G"));
        gate.setAttribute(QStringLiteral("colorGate"), QString::fromLatin1(c.colorGate));
        gate.setAttribute(QStringLiteral("color"), QString::fromLatin1(c.color));
        element.appendChild(gate);
        // An element with an unknown tag must be passed over without disturbing the gate before
        // it.
        element.appendChild(document.createElement(QStringLiteral("unknown")));
        TGateManager manager;
        readManager(manager, document, element);
        const TGate* found = manager.findGate(QStringLiteral("G"));
        if (c.slot < 0)
        {
            EXPECT_EQ(found, nullptr) << (c.index ? c.index : "missing");
            continue;
        }
        ASSERT_TRUE(found) << c.index;
        EXPECT_EQ(found->gateIndex(), c.slot);
        EXPECT_EQ(found->isColorGate(), c.isColorGate) << c.colorGate;
        EXPECT_EQ(found->color(), c.expected) << c.color;
        EXPECT_EQ(found->color().alpha(), 255);
    }
}

// Names and definitions rebuild the table; colours and the colour-gate flag do not.
TEST(GateManager, WhatRebuildsTheTable)
{
    TGateManager manager;
    TRegion* r1 = addRegion(manager, QStringLiteral("R1"), 0);
    define(manager.gate(0), QStringLiteral("G"), QStringLiteral("R1"));
    define(manager.gate(1), QStringLiteral("Empty"), QString());
    // Created after the setup, so the count starts at zero and each later rebuild adds exactly one
    // line.
    TTraceRecorder trace; // "Empty" writes one line per rebuild
    QSignalSpy colour(&manager, &TGateManager::signalColorChanged);
    QSignalSpy gateChanged(&manager, &TGateManager::signalGateChanged);
    manager.gate(0)->setColor(Qt::darkRed);
    manager.gate(0)->setColorGate(true);
    EXPECT_EQ(colour.count(), 1);
    EXPECT_EQ(gateChanged.count(), 1);
    EXPECT_TRUE(trace.lines.isEmpty());

    // Renaming a region leaves definitions as they are, so gate 0 still says R1, which now names
    // nothing and passes nowhere until the old name returns.
    r1->setName(QStringLiteral("R1b"));
    EXPECT_EQ(trace.lines.size(), 1);
    EXPECT_EQ(manager.lookupTable()[1], 0u);
    EXPECT_EQ(manager.gate(0)->definition(), QStringLiteral("R1"));
    r1->setName(QStringLiteral("R1"));
    EXPECT_EQ(manager.lookupTable()[1], 1u);
    manager.gate(0)->setDefinition(QStringLiteral("NOT R1"));
    EXPECT_EQ(manager.lookupTable()[1], 0u);
    EXPECT_EQ(manager.lookupTable()[0], 1u);

    // A nameless gate is not in the table: its definition rebuilds nothing, its name puts it there.
    TGate* nameless = manager.gate(5);
    nameless->setDefinition(QStringLiteral("R1"));
    // Three rebuilds so far: two region renames and the new definition of gate 0. The nameless
    // gate's definition added none.
    EXPECT_EQ(trace.lines.size(), 3);
    EXPECT_EQ(manager.lookupTable()[1], 0u);
    nameless->setName(QStringLiteral("Named"));
    EXPECT_EQ(trace.lines.size(), 4);
    EXPECT_EQ(manager.lookupTable()[1], nameless->bit());
    // A new gate takes its definition and then its name: one rebuild.
    TGate* both = manager.newGate(manager.gate(0), r1, QStringLiteral("Both"));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(trace.lines.size(), 5);
    EXPECT_EQ(manager.lookupTable()[1], nameless->bit());
    EXPECT_EQ(manager.lookupTable()[0], 1u);
    both->setName(QString());
    nameless->setName(QString());
    // Each of the two gates that lose their name leaves the table with a rebuild of its own,
    // taking the count from 5 to 7.
    EXPECT_EQ(trace.lines.size(), 7);

    manager.regionManager()->removeRegion(0);
    // With R1 gone its name counts as not inside, so NOT R1 passes every word, including word 1,
    // whose bit no longer belongs to a region.
    EXPECT_EQ(manager.lookupTable()[1], 1u);
    EXPECT_EQ(trace.lines.size(), 8);
}

// Gates carry ids that are looked up among the live gates; 0 names none.
TEST(GateManager, IdsYieldLiveGatesOnly)
{
    TGateManager manager;
    TGateManager other;
    define(manager.gate(3), QStringLiteral("B"), QStringLiteral("R2"));
    const quint64 id = manager.gate(3)->id();
    EXPECT_NE(id, 0u);
    // The same slot in another manager has a different id, so an id cannot be mistaken for a slot
    // number or resolve in the wrong manager.
    EXPECT_NE(id, other.gate(3)->id());
    EXPECT_EQ(manager.gateForId(id), manager.gate(3));
    EXPECT_EQ(manager.gateForId(0), nullptr);
    EXPECT_EQ(manager.gateForId(other.gate(3)->id()), nullptr);
    // The replaced gate is destroyed and its successor in the slot has its own id, so a kept id
    // yields null and not the new gate.
    manager.setGate(new TGate, 3);
    EXPECT_EQ(manager.gateForId(id), nullptr);
}

TEST(GateManager, CopiesKeepNamedGatesAndRegions)
{
    TAnalysisMethod method;
    TGateManager& manager = *method.gateManager();
    addRegion(manager, QStringLiteral("R1"), 0);
    addRegion(manager, QStringLiteral("R2"), 10);
    define(manager.gate(2), QStringLiteral("Both"), QStringLiteral("R1 AND R2"));
    manager.gate(2)->setColor(Qt::darkCyan);
    manager.gate(4)->setColor(Qt::black); // unnamed: the copy keeps its own colour
    // The clone has no parent and no method, so the caller owns it and the unique_ptr has to free
    // it.
    std::unique_ptr<TGateManager> copy(manager.clone());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->analysisMethod(), nullptr);
    ASSERT_TRUE(copy->findGate(QStringLiteral("Both")));
    EXPECT_EQ(copy->findGate(QStringLiteral("Both"))->gateIndex(), 2);
    EXPECT_NE(copy->gate(2), manager.gate(2));
    EXPECT_EQ(copy->gate(2)->color(), QColor(Qt::darkCyan));
    EXPECT_EQ(copy->gate(4)->color(), TGateManager::defaultColor(4));
    EXPECT_EQ(copy->regionManager()->objectName(), QStringLiteral("regionManager"));
    EXPECT_NE(copy->regionManager(), manager.regionManager());
    // Bits 0 and 10 are the slots of R1 and R2, and gate 2 gives 1 << 2 = 4. Word 1 has R1 alone
    // and fails the AND.
    EXPECT_EQ(copy->lookupTable()[(1 << 10) | 1], 4u);
    EXPECT_EQ(copy->lookupTable()[1], 0u);
    // The copy is wired to its own regions.
    copy->regionManager()->regionAt(10)->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(copy->lookupTable()[(1 << 10) | 1], 0u);
    EXPECT_EQ(manager.lookupTable()[(1 << 10) | 1], 4u);
}

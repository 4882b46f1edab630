// A run's compensation: its transform found or made from its keywords, the "$SPILLOVER" text loaded into it,
// and the compensated events recomputed when the transform changes.
#include "model/CZarvoEventTransform2.h"
#include "model/TRunItem.h"

#include <QUuid>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Three fluorescence channels beside scatter and time, read as 32-bit floats.
class TCompensationRun : public TRunItem
{
public:
    // Builds the run in memory as if it had been read: first the parameter descriptions, then the
    // names derived from them, then the raw values. A name ending in "Log" gets four decades and
    // is thereby a file's own logarithmic parameter.
    explicit TCompensationRun(int eventCount = 40,
                              const QStringList& names = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin",
                                                          "RED-B-HLin", "Time"})
    {
        for (const QString& name : names)
        {
            TParamInfo info;
            info.name = name;
            info.range = 1024.0;
            info.decades = name.endsWith(QLatin1String("Log")) ? 4.0 : 0.0;
            info.bits = 32;
            info.bytes = 4;
            // The offset is the event size so far, so the parameters lie packed at 0, 4, 8 and so
            // on, in the order of the names.
            info.byteOffset = int16_t(mRawEventSize);
            mRawEventSize += 4;
            mRawParameters.append(info);
        }
        // Needs the complete mRawParameters, so it has to follow the loop.
        buildParameterNames();
        mEventCount = eventCount;
        const int n = int(names.size());
        QVector<float> raw(qsizetype(eventCount) * n);
        for (int e = 0; e < eventCount; ++e)
        {
            for (int p = 0; p < n; ++p)
                raw[e * n + p] = float(50 + ((e * 37 + p * 101) % 900));
        }
        // This constructor copies the bytes, so they outlive the local vector.
        mRawEvents = QByteArray(reinterpret_cast<const char*>(raw.constData()), raw.size() * 4);
        // Until a transform is applied the events are the raw ones, with rawParameterCount()
        // values per event. Afterwards the tests read parameterCount() values per event.
        mEvents = mRawEvents;
    }
    void setKeyword(const QString& name, const QString& value) { mKeywords.insert(name, value); }
    void setFileNames(const QStringList& names) { mFileParameterNames = QVector<QString>(names.begin(), names.end()); }
    void setAreaMode(bool on) { mAreaModeEnabled = on; }
    // The index relies on the packed 4-byte layout made in the constructor.
    float rawValue(int event, int raw) const { return reinterpret_cast<const float*>(mRawEvents.constData())[event * rawParameterCount() + raw]; }
    const float* events() const { return reinterpret_cast<const float*>(mEvents.constData()); }
    qsizetype eventBytes() const { return mEvents.size(); }
    const float* rawEvents() const { return reinterpret_cast<const float*>(mRawEvents.constData()); }
    QVector<int> rawToLinear() const { return {mRawToLinear.begin(), mRawToLinear.end()}; }
    QVector<int> rawToLog() const { return {mRawToLog.begin(), mRawToLog.end()}; }
};

constexpr int kGrn = 2;
constexpr int kYel = 3;
constexpr int kRed = 4;

// Row i holds the share of channel i's light seen by each channel.
const QString kSpillover = QStringLiteral("3,GRN-B-HLin,YEL-B-HLin,RED-B-HLin,1,0.1,0.02,0.05,1,0.2,0.01,0.03,1");
// The nine numbers of kSpillover, row by row. kShare[0][1] = 0.1 means that the yellow channel
// sees a tenth of the green channel's light.
const double kShare[3][3] = {{1, 0.1, 0.02}, {0.05, 1, 0.2}, {0.01, 0.03, 1}};

// The session's transforms, found by the UUID their text parses to, as the session finds them.
class TTransformStore
{
public:
    CZarvoEventTransform2* find(const QString& uuid) const
    {
        for (CZarvoEventTransform2* transform : mTransforms)
        {
            // Compares parsed UUIDs, not texts. A text that is no UUID parses to the null UUID, so
            // two such texts would count as the same key here.
            if (transform->uuid() == QUuid::fromString(uuid))
                return transform;
        }
        return nullptr;
    }
    CZarvoEventTransform2* create(const QString& name, const QString& uuid)
    {
        // The store keeps plain pointers and never deletes through them; mOwner is what it passes
        // along as the object they belong to.
        mTransforms.append(new CZarvoEventTransform2(&mOwner, name, uuid));
        return mTransforms.last();
    }
    // The run does the choosing: it asks the first callback for an existing transform, has the
    // second make one if needed, and gets the session's UUID for the case that it names no plate.
    // Runs can share a transform only when applied through the same store.
    void apply(TRunItem& run)
    {
        run.applyCompensationFromKeywords([this](const QString& uuid) { return find(uuid); },
                                          [this](const QString& name, const QString& uuid) { return create(name, uuid); },
                                          mSessionUuid);
    }
    int count() const { return int(mTransforms.size()); }

private:
    QObject mOwner;
    QString mSessionUuid = QUuid::createUuid().toString();
    QVector<CZarvoEventTransform2*> mTransforms;
};

// The events the transform itself makes from the run's raw events with the given coefficients.
std::vector<float> expectedEvents(TCompensationRun& run, const double share[3][3])
{
    CZarvoEventTransform t;
    t.initialize(run.rawParameterCount(), run.parameterCount());
    t.resetToIdentity();
    const int channels[3] = {kGrn, kYel, kRed};
    for (int i = 0; i < 3; ++i)
    {
        // The row is the channel being corrected and the column the channel whose light is
        // removed, so the indices are swapped against the share table. Green's 0.1 in yellow
        // becomes coefficient (kYel, kGrn) = -0.1, while the diagonal keeps its sign.
        for (int j = 0; j < 3; ++j)
            t.setCoefficient(channels[j], channels[i], i == j ? float(share[i][j]) : -float(share[i][j]));
    }
    // The maps say which output column takes the linear and which the logarithmic value of each
    // raw parameter. They come from the run, so the result has the column order of its events.
    t.setLinearOutputMap(run.rawToLinear());
    t.setLogOutputMap(run.rawToLog());
    std::vector<float> out(size_t(run.eventCount()) * size_t(run.parameterCount()), 0.0f);
    t.transform(run.eventCount(), 0, run.rawEvents(), out.data(), true, true);
    return out;
}

void expectEventsEqual(TCompensationRun& run, const std::vector<float>& expected)
{
    // Checked first, because the loop below reads as many values as expected holds. A failed
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(run.eventBytes(), qsizetype(expected.size() * 4));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(run.events()[i], expected[i]) << "value " << i;
}
} // namespace

TEST(RunCompensation, CompensatesTheEventsByTheRunsOwnSpillover)
{
    TTransformStore store;
    TCompensationRun run;
    run.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    store.apply(run);

    ASSERT_NE(run.eventTransform(), nullptr);
    // The events are already computed when apply returns; nothing is left waiting for a later
    // call.
    EXPECT_FALSE(run.isCompensationPending());
    expectEventsEqual(run, expectedEvents(run, kShare));

    // The direction of the matrix: a channel loses the share of every other channel's light seen in it.
    const int channels[3] = {kGrn, kYel, kRed};
    for (int b = 0; b < 3; ++b)
    {
        // Worked out from the raw values alone, so a direction error shared by the run and
        // expectedEvents would show. For green in event 7: 511 - 0.05 * 612 - 0.01 * 713 = 473.27.
        double value = run.rawValue(7, channels[b]);
        for (int a = 0; a < 3; ++a)
        {
            if (a != b)
                value -= kShare[a][b] * run.rawValue(7, channels[a]);
        }
        // The raw channel number also serves as the shown column here, which holds for this
        // parameter order but not for every one.
        EXPECT_NEAR(run.events()[7 * run.parameterCount() + channels[b]], value, 1e-3);
    }
}

TEST(RunCompensation, TheSpilloverTextOfTheBoundTransformParsesBack)
{
    TTransformStore store;
    TCompensationRun run;
    run.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    store.apply(run);
    // The text must come back character for character: off-diagonal signs turned round again, and
    // a float such as 0.1f written as 0.1 without further digits.
    EXPECT_EQ(run.eventTransform()->matrixText(&run), kSpillover);

    TCompensationRun other;
    TTransformStore otherStore;
    // A run without a spill-over keyword is bound to a transform too, so there is one to load the
    // text into. The separate store keeps the two runs from sharing it.
    otherStore.apply(other);
    ASSERT_NE(other.eventTransform(), run.eventTransform());
    ASSERT_TRUE(other.setSpilloverMatrix(run.eventTransform()->matrixText(&run)));
    // Covers scatter and time as well, whose rows and columns the text does not mention.
    for (int row = 0; row < run.rawParameterCount(); ++row)
    {
        for (int column = 0; column < run.rawParameterCount(); ++column)
            EXPECT_EQ(other.eventTransform()->coefficient(row, column), run.eventTransform()->coefficient(row, column));
    }
}

TEST(RunCompensation, AMalformedOrSingularSpilloverKeepsTheOldCoefficients)
{
    // The first two have the right length but a zero determinant: 1 * 1 - 1 * 1 and 1 * 1 - 0.5 *
    // 2. The others break the count or the number of parts. With a count of 2147483647 a length
    // computed in 32-bit integers would overflow.
    const QStringList refused = {
        QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,1,1,1"),        // singular
        QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.5,2,1"),      // singular with other values
        QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.1,0.2"),      // one value short
        QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.1,0.2,1,"),   // one part too many
        QStringLiteral("0"),
        QStringLiteral("-1,GRN-B-HLin"),
        QStringLiteral("x,GRN-B-HLin,1"),
        QStringLiteral("2147483647,GRN-B-HLin"),
        QString(),
    };
    for (const QString& text : refused)
    {
        // A new store and run for each text, so that one text cannot affect the result of the
        // next.
        TTransformStore store;
        TCompensationRun run;
        run.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
        store.apply(run);
        const QString before = run.eventTransform()->matrixText(&run);
        EXPECT_FALSE(run.setSpilloverMatrix(text)) << text.toStdString();
        // Refusal has to come before the first coefficient is written; a partly loaded matrix
        // would show up in this text.
        EXPECT_EQ(run.eventTransform()->matrixText(&run), before) << text.toStdString();
    }
}

TEST(RunCompensation, UnknownNamesAreSkippedAndAreaModeLooksUpTheAreaParameter)
{
    TTransformStore store;
    TCompensationRun run;
    store.apply(run);
    // One known name is enough for success. The values 0.3 and 0.4 pair green with the absent
    // channel and are dropped, leaving green with its own 1 only.
    ASSERT_TRUE(run.setSpilloverMatrix(QStringLiteral("2,GRN-B-HLin,NONE-HLin,1,0.3,0.4,1")));
    EXPECT_EQ(run.eventTransform()->coefficient(kGrn, kGrn), 1.0f);
    for (int column = 0; column < run.rawParameterCount(); ++column)
    {
        if (column != kGrn)
        {
            EXPECT_EQ(run.eventTransform()->coefficient(kGrn, column), 0.0f);
        }
    }

    // Only "-HLin" parameters exist here: in area mode the "-ALin" names of a text find them...
    run.setAreaMode(false);
    // With area mode off, an "-ALin" name falls back to the "-HLin" parameter. Green's 0.25 in
    // yellow lands negated at (kYel, kGrn).
    ASSERT_TRUE(run.setSpilloverMatrix(QStringLiteral("2,GRN-B-ALin,YEL-B-ALin,1,0.25,0,1")));
    EXPECT_EQ(run.eventTransform()->coefficient(kYel, kGrn), -0.25f);
    // ...and in area mode their "-HLin" names are looked up as "-ALin", which are absent.
    run.setAreaMode(true);
    // No name is found now, yet the call still returns true. The 0.5 goes nowhere and the -0.25
    // loaded before stays.
    ASSERT_TRUE(run.setSpilloverMatrix(QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.5,0,1")));
    EXPECT_EQ(run.eventTransform()->coefficient(kYel, kGrn), -0.25f);
}

TEST(RunCompensation, RunsOfOnePlateShareATransformOnlyWhileTheirSpilloversAgree)
{
    const QString other = QStringLiteral("3,GRN-B-HLin,YEL-B-HLin,RED-B-HLin,1,0.3,0,0,1,0,0,0,1");
    TTransformStore store;
    TCompensationRun first;
    TCompensationRun same;
    TCompensationRun differing;
    TCompensationRun without;
    for (TCompensationRun* run : {&first, &same, &differing, &without})
        run->setKeyword(QStringLiteral("$PLATEID"), QStringLiteral("plate 7"));
    first.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    same.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    differing.setKeyword(QStringLiteral("$SPILLOVER"), other);
    // The order matters: the first run makes the plate's transform and loads its matrix, and the
    // later ones are measured against it.
    for (TCompensationRun* run : {&first, &same, &differing, &without})
        store.apply(*run);

    EXPECT_EQ(same.eventTransform(), first.eventTransform());
    // A run that brings no matrix of its own has nothing to disagree with and takes the plate's
    // transform.
    EXPECT_EQ(without.eventTransform(), first.eventTransform());
    ASSERT_NE(differing.eventTransform(), first.eventTransform());
    EXPECT_EQ(store.count(), 2);
    // Checked after all four runs are bound, so it also shows that the differing run did not
    // overwrite the shared matrix.
    EXPECT_EQ(first.eventTransform()->matrixText(&first), kSpillover);
    EXPECT_EQ(differing.eventTransform()->matrixText(&differing), other);
    const double otherShare[3][3] = {{1, 0.3, 0}, {0, 1, 0}, {0, 0, 1}};
    expectEventsEqual(differing, expectedEvents(differing, otherShare));
    expectEventsEqual(same, expectedEvents(same, kShare));
}

TEST(RunCompensation, ATransformChangeRecomputesTheEventsAndTellsOnce)
{
    TTransformStore store;
    TCompensationRun run;
    run.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    store.apply(run);
    CZarvoEventTransform2* transform = run.eventTransform();
    // Created after apply, so that signals from the first binding are not counted.
    QSignalSpy changed(&run, &TRunItem::signalCompensationChanged);

    transform->setCoefficient(kYel, kGrn, -0.4f);
    // Setting a coefficient and announcing the change are separate steps; together they may give
    // one signal only, with the events recomputed by then.
    transform->slotCompensationChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(run.isCompensationPending());
    // The -0.4 at (kYel, kGrn) is the share of green in yellow, hence 0.4 in row 0, column 1.
    const double share[3][3] = {{1, 0.4, 0.02}, {0.05, 1, 0.2}, {0.01, 0.03, 1}};
    expectEventsEqual(run, expectedEvents(run, share));

    // A run bound elsewhere no longer hears its first transform.
    TTransformStore otherStore;
    // Binding to another transform has to drop the connection to the old one. The count below
    // stays at 1, so the new binding sends no signal of its own either.
    otherStore.apply(run);
    ASSERT_NE(run.eventTransform(), transform);
    transform->slotCompensationChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(run.isCompensationPending());
    // The new transform is connected, and exactly once: the count rises from 1 to 2.
    run.eventTransform()->slotCompensationChanged();
    EXPECT_EQ(changed.count(), 2);
}

TEST(RunCompensation, OnlyTheShownNewestEventsAreRecomputedUnderAPlotLimit)
{
    TTransformStore store;
    TCompensationRun run(30);
    store.apply(run);
    // A copy, because the events are recomputed below and the old values are needed for
    // comparison.
    const std::vector<float> identity(run.events(), run.events() + 30 * run.parameterCount());
    run.setPlotEventLimit(10);
    ASSERT_TRUE(run.setSpilloverMatrix(kSpillover));
    run.applyCompensation(true);
    const std::vector<float> full = expectedEvents(run, kShare);
    const int m = run.parameterCount();
    // The limit of 10 leaves events 0 to 19 as the identity made them; only the last ten, 20 to
    // 29, carry the new matrix.
    for (int i = 0; i < 30 * m; ++i)
        ASSERT_EQ(run.events()[i], i < 20 * m ? identity[size_t(i)] : full[size_t(i)]) << i;
}

TEST(RunCompensation, ChannelListsFollowTheChannelNumbers)
{
    TTransformStore store;
    TCompensationRun run;
    store.apply(run);
    const CZarvoEventTransform2* t = run.eventTransform();
    // The parallel lists share one order: entry 0 of positions, names, numbers and colours belongs
    // to the green channel.
    EXPECT_EQ(t->mPositions, (QVector<int> {kGrn, kYel, kRed}));
    EXPECT_EQ(t->mChannelNames, (QStringList {"GRN-B", "YEL-B", "RED-B"}));
    EXPECT_EQ(t->mChannelNumbers, (QVector<int> {4, 5, 6}));
    EXPECT_EQ(t->mChannelColours[0], TRunItem::channelColours().value(QStringLiteral("GRN-B")));
    EXPECT_EQ(t->mFluorescenceParameters, (QVector<int> {kGrn, kYel, kRed}));
    // The raw parameters contain no "-HLog" names; these partners are additional shown parameters,
    // so they are looked up among the shown names.
    EXPECT_EQ(t->mLogPartners, (QVector<int> {run.parameterIndex(QStringLiteral("GRN-B-HLog")),
                                              run.parameterIndex(QStringLiteral("YEL-B-HLog")),
                                              run.parameterIndex(QStringLiteral("RED-B-HLog"))}));
    EXPECT_EQ(t->mControlReferences.size(), 13);
    EXPECT_EQ(t->mIsotypeValue, 10);
    EXPECT_EQ(t->mIsotypeLabel, QStringLiteral("Isotype Control"));
}

// Plate names are no UUIDs; each plate still has its own transform and a run without a plate its session's.
TEST(RunCompensation, EachPlateAndTheRunsWithoutOneHaveTheirOwnTransform)
{
    TTransformStore store;
    TCompensationRun plate7a;
    TCompensationRun plate7b;
    TCompensationRun plate8;
    TCompensationRun noPlate;
    plate7a.setKeyword(QStringLiteral("$PLATEID"), QStringLiteral("plate 7"));
    plate7b.setKeyword(QStringLiteral("$PLATEID"), QStringLiteral("plate 7"));
    plate8.setKeyword(QStringLiteral("$PLATEID"), QStringLiteral("plate 8"));
    for (TCompensationRun* run : {&plate7a, &plate7b, &plate8, &noPlate})
    {
        // All four matrices are equal, so transforms can differ only because of the plate, not
        // because the spill-overs disagree.
        run->setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
        store.apply(*run);
        ASSERT_NE(run->eventTransform(), nullptr);
        // A plate name used directly as the UUID text would parse to the null UUID, and all plates
        // would then meet in one transform.
        EXPECT_FALSE(run->eventTransform()->uuid().isNull());
    }
    EXPECT_EQ(plate7b.eventTransform(), plate7a.eventTransform());
    EXPECT_NE(plate8.eventTransform(), plate7a.eventTransform());
    EXPECT_NE(noPlate.eventTransform(), plate7a.eventTransform());
    EXPECT_NE(noPlate.eventTransform(), plate8.eventTransform());
    EXPECT_EQ(store.count(), 3);
}

// With time and a file's own logarithm before the fluorescence channels, displayed and raw indices differ;
// the text still names each channel by its own parameter and reads back into the same coefficients.
TEST(RunCompensation, TheSpilloverTextNamesTheRawParametersWhateverTheirOrder)
{
    const QStringList names = {"Time", "GRN-B-HLog", "FSC-HLin", "RED-B-HLin", "GRN-B-HLin", "YEL-B-HLin"};
    TTransformStore store;
    TCompensationRun run(10, names);
    // Guards the premise of the test: if shown and raw indices agreed for this order, mixing them
    // up would go unnoticed.
    ASSERT_NE(run.parameterIndex(QStringLiteral("RED-B-HLin")), run.rawParameterIndex(QStringLiteral("RED-B-HLin")));
    run.setKeyword(QStringLiteral("$SPILLOVER"), kSpillover);
    store.apply(run);
    EXPECT_EQ(run.eventTransform()->matrixText(&run), kSpillover);
    const int grn = run.rawParameterIndex(QStringLiteral("GRN-B-HLin"));
    const int red = run.rawParameterIndex(QStringLiteral("RED-B-HLin"));
    // Row 0 of the text gives green's share in red as 0.02. The coefficient is addressed by raw
    // indices, here 3 and 4.
    EXPECT_EQ(run.eventTransform()->coefficient(red, grn), -0.02f);
}

// A run of the same plate with another parameter count cannot use the plate's matrix.
TEST(RunCompensation, ARunWithOtherParametersGetsATransformThatFitsIt)
{
    TTransformStore store;
    TCompensationRun six;
    TCompensationRun five(10, {"FSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "RED-B-HLin", "Time"});
    // The six-parameter run goes first, so the plate already has a transform of size 6 when the
    // other run looks for one.
    for (TCompensationRun* run : {&six, &five})
    {
        run->setKeyword(QStringLiteral("$PLATEID"), QStringLiteral("plate 7"));
        store.apply(*run);
    }
    ASSERT_NE(five.eventTransform(), six.eventTransform());
    EXPECT_EQ(five.eventTransform()->size(), 5);
    EXPECT_EQ(five.eventBytes(), qsizetype(10 * five.parameterCount() * 4));
}

// Other cytometers' matrices name the channels as their files do and mean compensated = raw x inverse(S):
// "$SPILLOVER" or, without it, "SPILL".
TEST(RunCompensation, AnotherCytometersMatrixIsInvertedOverTheNamesItsFileGives)
{
    // The shown names differ from the file's: the matrix says "FL1-A", which only the file names
    // contain, while the shown parameter is "FL1-ALin".
    const QStringList names = {"FSC-H", "FL1-ALin", "FL2-ALin", "FL3-H", "Time"};
    const QStringList fileNames = {"FSC-H", "FL1-A", "FL2-A", "FL3-H", "Time"};
    const double spill[3][3] = {{1, 0.25, 0.05}, {0.1, 1, 0.3}, {0.02, 0.2, 1}};
    const QString matrix = QStringLiteral("3,FL1-A,FL2-A,FL3-H,1,0.25,0.05,0.1,1,0.3,0.02,0.2,1");
    // inverse(spill), worked out by hand with its determinant.
    const double det = 1 * (1 - 0.06) - 0.25 * (0.1 - 0.006) + 0.05 * (0.02 - 0.02);
    const double inverse[3][3] = {{0.94 / det, -(0.25 - 0.01) / det, (0.075 - 0.05) / det},
                                  {-(0.1 - 0.006) / det, (1 - 0.001) / det, -(0.3 - 0.005) / det},
                                  {(0.02 - 0.02) / det, -(0.2 - 0.005) / det, (1 - 0.025) / det}};
    // Proves the hand-made inverse before it serves as the expectation, so a slip there is not
    // taken for an error of the run.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            double identity = 0;
            for (int k = 0; k < 3; ++k)
                identity += spill[i][k] * inverse[k][j];
            ASSERT_NEAR(identity, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    for (const char* key : {"$SPILLOVER", "SPILL"})
    {
        SCOPED_TRACE(key);
        TTransformStore store;
        TCompensationRun run(40, names);
        run.setFileNames(fileNames);
        run.setKeyword(QLatin1String(key), matrix);
        // A "$SPILLOVER" that holds no usable matrix must not hide the one under "SPILL".
        if (QLatin1String(key) == QLatin1String("SPILL"))
            run.setKeyword(QStringLiteral("$SPILLOVER"), QStringLiteral("0"));
        store.apply(run);
        ASSERT_TRUE(run.eventTransform());
        const int raw[3] = {1, 2, 3};
        for (int e = 0; e < run.eventCount(); ++e)
        {
            for (int q = 0; q < 3; ++q)
            {
                double want = 0;
                double scale = 0;
                for (int p = 0; p < 3; ++p)
                {
                    // The event is a row vector times the inverse. Event 0 has 151, 252 and 353,
                    // so the first channel gets (151 * 0.94 - 252 * 0.094) / 0.9165, about 129.03.
                    want += run.rawValue(e, raw[p]) * inverse[p][q];
                    scale += std::fabs(run.rawValue(e, raw[p]) * inverse[p][q]);
                }
                const int linear = run.rawToLinear()[raw[q]];
                // Negative results are expected as 0. The tolerance follows the sum of the
                // absolute terms, because large terms may cancel to a small value and a bound
                // relative to that value would be too tight.
                ASSERT_NEAR(run.events()[e * run.parameterCount() + linear], std::max(want, 0.0), 1e-6 * scale)
                    << "event " << e << " channel " << q;
            }
            // The scatter channel outside the matrix is copied.
            ASSERT_EQ(run.events()[e * run.parameterCount() + run.rawToLinear()[0]], run.rawValue(e, 0));
        }
    }
    // A singular matrix loads nothing.
    TTransformStore store;
    TCompensationRun run(40, names);
    run.setFileNames(fileNames);
    store.apply(run);
    // The determinant is 1 * 4 - 2 * 2 = 0. The coefficients read below are still those of the
    // identity.
    EXPECT_FALSE(run.setSpilloverMatrix(QStringLiteral("2,FL1-A,FL2-A,1,2,2,4")));
    EXPECT_EQ(run.eventTransform()->coefficient(1, 1), 1.0f);
    EXPECT_EQ(run.eventTransform()->coefficient(2, 1), 0.0f);
}

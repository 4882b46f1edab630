/*
 * Checks the matrix transform that turns rows of raw event values into clamped linear values and
 * their base-10 logarithms, and its subclass that writes the matrix as text and signals changes.
 * Most numeric tests build a Transform, set coefficients through it and run Apply, which fills the
 * output with a marker first so that untouched slots show. The order of calls matters: initialize
 * succeeds once and must come before the other calls, output maps say where results go, and row
 * marks choose which rows a partial run recomputes. Return code 0 is success, 6 a bad argument, 1
 * a refusal.
 */
#include "model/CZarvoEventTransform2.h"
#include "model/TRunItem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Marks output slots that were not written. Computed results are clamped at 0, linear and
// logarithm alike, so a negative marker can't be mistaken for one.
constexpr float kUnset = -777.0f;

// A transform of n positions writing linear values to 0..n-1 and logarithms to n..2n-1.
struct Transform
{
    // Without a stride, an event has 2n outputs. With one, the logarithms are switched off, and a
    // test that wants them sets its own log map.
    explicit Transform(int n, int stride = 0)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and can't
        // be used in a constructor.
        EXPECT_EQ(t.initialize(n, stride ? stride : 2 * n), 0);
        QVector<int> linear, log;
        for (int i = 0; i < n; ++i)
        {
            linear.append(i);
            // -1 means that this position's logarithm is not written.
            log.append(stride ? -1 : n + i);
        }
        EXPECT_EQ(t.setLinearOutputMap(linear), 0);
        EXPECT_EQ(t.setLogOutputMap(log), 0);
    }
    CZarvoEventTransform t;
};

// Runs all events of the input and returns the whole output. With allRows false, only rows marked
// as changed are computed; with apply false, the matrix is left out.
std::vector<float> Apply(CZarvoEventTransform& t, const std::vector<float>& input, bool allRows = true,
    bool apply = true)
{
    // The input is packed with size() values per event, while the output steps by stride(), so the
    // two buffers differ in length.
    const int events = int(input.size()) / t.size();
    std::vector<float> output(size_t(events * t.stride()), kUnset);
    EXPECT_EQ(t.transform(events, 0, input.data(), output.data(), allRows, apply), 0);
    return output;
}
} // namespace

TEST(CZarvoEventTransform, InitialiseAndArgumentChecks)
{
    struct Case
    {
        // Size and stride must both be positive. Size 3 with stride 7 passes, so the stride need
        // not be a multiple of the size.
        int size, stride, result;
    } cases[] = {{0, 5, 6}, {3, -1, 6}, {-2, 4, 6}, {3, 0, 6}, {3, 7, 0}};
    for (const Case& c : cases)
    {
        CZarvoEventTransform t;
        EXPECT_EQ(t.initialize(c.size, c.stride), c.result) << c.size << " " << c.stride;
    }

    // Before initialize, reading a coefficient gives 0 and the operations return 1.
    CZarvoEventTransform t;
    EXPECT_EQ(t.coefficient(0, 0), 0.0f);
    EXPECT_EQ(t.setCoefficient(0, 0, 2.0f), 1);
    EXPECT_EQ(t.resetToIdentity(), 1);
    EXPECT_EQ(t.setLinearOutputMap({0, 1, 2}), 1);
    std::vector<float> buffer(12);
    EXPECT_EQ(t.transform(1, 0, buffer.data(), buffer.data(), true, true), 1);
    EXPECT_EQ(t.invertMatrix(buffer.data(), 1, buffer.data()), 1);

    ASSERT_EQ(t.initialize(3, 4), 0);
    // A second initialize is refused, and the size and stride of the first one stay.
    EXPECT_EQ(t.initialize(5, 6), 1);
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.stride(), 4);
    // The matrix starts as the identity. Outside it, reads give 0 and writes return 6, so a caller
    // can't tell a bad index from a stored 0 by reading.
    EXPECT_EQ(t.coefficient(1, 1), 1.0f);
    EXPECT_EQ(t.coefficient(3, 0), 0.0f);
    EXPECT_EQ(t.coefficient(0, 3), 0.0f);
    EXPECT_EQ(t.coefficient(-1, 0), 0.0f);
    EXPECT_EQ(t.setCoefficient(3, 0, 1.0f), 6);
    EXPECT_EQ(t.setCoefficient(0, -1, 1.0f), 6);
    // The first two arguments are the end event, exclusive, and the first event, so 2, 2 is an
    // empty range, which is refused with 6.
    EXPECT_EQ(t.transform(2, 2, buffer.data(), buffer.data(), true, true), 6);
}

TEST(CZarvoEventTransform, OutputMapsRefuseBadEntriesAndKeepTheOldOnes)
{
    Transform f(3, 4);
    EXPECT_EQ(f.t.setLinearOutputMap({2, 1, 0, 99}), 0); // entries beyond n are ignored
    // With size 3 and stride 4, the maps fail in turn for being too short, for an entry below -1,
    // for an entry equal to the stride, and for 9, which is past it.
    const QVector<int> bad[] = {{0, 1}, {0, -2, 1}, {0, 1, 4}, {-1, 9, -3}};
    for (const QVector<int>& map : bad)
        EXPECT_EQ(f.t.setLinearOutputMap(map), 6);
    // The map is indexed by position and holds the output slot: 2, 1, 0 sends 1.5 to slot 2 and
    // 3.5 to slot 0. This also shows that the refused maps changed nothing, and slot 3 has no
    // source.
    const std::vector<float> out = Apply(f.t, {1.5f, 2.5f, 3.5f});
    EXPECT_EQ(out, (std::vector<float>{3.5f, 2.5f, 1.5f, kUnset}));
}

TEST(CZarvoEventTransform, RowFlagsFollowChangesAndSelectRecomputedRows)
{
    Transform f(3);
    // The matrix comes into being on first use with every row marked.
    EXPECT_EQ(f.t.coefficient(2, 2), 1.0f);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(f.t.isRowChanged(row));
    // Clearing the modified state clears the row marks with it.
    f.t.setModified(false);
    EXPECT_FALSE(f.t.isModified());
    // Storing an equal value is no change, so it neither marks the row nor sets the modified
    // state.
    EXPECT_EQ(f.t.setCoefficient(1, 1, 1.0f), 0); // the value already stored
    EXPECT_FALSE(f.t.isModified());
    EXPECT_FALSE(f.t.isRowChanged(1));

    const std::vector<float> input = {10.0f, 20.0f, 30.0f};
    // No row changed: nothing is written.
    std::vector<float> out = Apply(f.t, input, false);
    EXPECT_EQ(out, std::vector<float>(6, kUnset));

    // Row 1 becomes -0.5, 1, 0, so its result is -0.5 * 10 + 20 = 15. It lands in slot 1, with its
    // logarithm in slot 4; rows 0 and 2 stay unwritten.
    EXPECT_EQ(f.t.setCoefficient(1, 0, -0.5f), 0);
    EXPECT_TRUE(f.t.isModified());
    EXPECT_TRUE(f.t.isRowChanged(1));
    EXPECT_FALSE(f.t.isRowChanged(0));
    out = Apply(f.t, input, false);
    EXPECT_EQ(out[0], kUnset);
    EXPECT_EQ(out[1], 15.0f);
    EXPECT_EQ(out[2], kUnset);
    EXPECT_FLOAT_EQ(out[4], std::log10(15.0f));
    // The flags survive a transform, so a second run recomputes the same rows.
    EXPECT_TRUE(f.t.isRowChanged(1));

    // A reset marks every row, even those whose values were already those of the identity.
    EXPECT_EQ(f.t.resetToIdentity(), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(f.t.isRowChanged(row));
}

TEST(CZarvoEventTransform, TransformCases)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        const char* name;
        std::vector<float> matrix; // 2 x 2, row-major
        std::vector<float> input;  // one event
        bool apply;
        // Linear results below 0 become 0, and values up to 1 get logarithm 0. For the spill-over
        // case, 100 - 0.25 * 200 = 50 and 200 - 0.5 * 100 = 150.
        std::vector<float> expected; // linear 0, linear 1, log 0, log 1
    } cases[] = {
        {"identity clamps only", {1, 0, 0, 1}, {0.3f, -2.0f}, true, {0.3f, 0.0f, 0.0f, 0.0f}},
        {"identity keeps bits", {1, 0, 0, 1}, {denormal, 123.456f}, true, {denormal, 123.456f, 0.0f, std::log10(123.456f)}},
        {"exactly one has logarithm 0", {1, -1, 0, 1}, {2.0f, 1.0f}, true, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"negative is clamped", {1, -0.5f, 0, 1}, {10.0f, 40.0f}, true, {0.0f, 40.0f, 0.0f, std::log10(40.0f)}},
        {"spill-over removed", {1, -0.25f, -0.5f, 1}, {100.0f, 200.0f}, true, {50.0f, 150.0f, std::log10(50.0f), std::log10(150.0f)}},
        {"not applied", {1, -0.25f, -0.5f, 1}, {100.0f, 200.0f}, false, {100.0f, 200.0f, 2.0f, std::log10(200.0f)}},
    };
    for (const Case& c : cases)
    {
        Transform f(2);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(f.t.setCoefficient(i / 2, i % 2, c.matrix[size_t(i)]), 0);
        const std::vector<float> out = Apply(f.t, c.input, true, c.apply);
        for (size_t i = 0; i < 4; ++i)
        {
            // Comparing bytes is stricter than ==: it tells -0 from 0 and allows no rounding
            // difference, so a clamped value must be a positive zero.
            EXPECT_EQ(std::memcmp(&out[i], &c.expected[i], sizeof(float)), 0)
                << c.name << " value " << i << ": " << out[i] << " expected " << c.expected[i];
        }
    }
}

TEST(CZarvoEventTransform, TransformWritesOnlyTheRequestedEventRange)
{
    Transform f(2, 3);
    // Row 0 is now x0 - x1. Event 1 holds 6, 2 and gives 4, 2; event 2 holds 7, 3 and gives 4, 3.
    // They go to slots 3 and 6, at the event's own place in the whole buffer, not at its start.
    ASSERT_EQ(f.t.setCoefficient(0, 1, -1.0f), 0);
    const std::vector<float> input = {5, 1, 6, 2, 7, 3, 8, 4};
    std::vector<float> out(12, kUnset);
    ASSERT_EQ(f.t.transform(3, 1, input.data(), out.data(), true, true), 0);
    EXPECT_EQ(out, (std::vector<float>{kUnset, kUnset, kUnset, 4, 2, kUnset, 4, 3, kUnset, kUnset, kUnset, kUnset}));
}

// A large range, shared among threads, gives the same bits as the same events in small ranges.
TEST(CZarvoEventTransform, LargeRangeEqualsSmallRanges)
{
    const int n = 4, events = 300001;
    Transform f(n, 2 * n + 1);
    // Of the nine slots per event, 4 and 7 stay unwritten, since the logarithms go to 5, 6 and 8
    // and position 2 has none.
    ASSERT_EQ(f.t.setLogOutputMap({n + 1, n + 2, -1, 2 * n}), 0);
    // For n = 4, indices 0, 5, 10 and 15 are the diagonal. The others get -0.03 to -0.12.
    for (int i = 0; i < n * n; ++i)
        ASSERT_EQ(f.t.setCoefficient(i / n, i % n, i % (n + 1) == 0 ? 1.0f : -0.03f * float(i % 5)), 0);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-50.0f, 5000.0f);
    std::vector<float> input(size_t(events) * n);
    for (float& v : input)
        v = value(random);
    std::vector<float> whole(size_t(events) * (2 * n + 1), kUnset);
    std::vector<float> pieces(whole.size(), kUnset);
    ASSERT_EQ(f.t.transform(events, 0, input.data(), whole.data(), true, true), 0);
    // 300001 is no multiple of 999, so the last piece holds 301 events and the end has to be
    // capped.
    for (int first = 0; first < events; first += 999)
        ASSERT_EQ(f.t.transform(std::min(events, first + 999), first, input.data(), pieces.data(), true, true), 0);
    // The unwritten slots are compared too, so a stray write in one of the runs would show.
    EXPECT_EQ(std::memcmp(whole.data(), pieces.data(), whole.size() * sizeof(float)), 0);
    EXPECT_EQ(whole.back(), pieces.back());
    // The last slot is the logarithm of position 3 for the last event. Its being set shows that
    // the range was processed to its end.
    EXPECT_NE(whole.back(), kUnset);
}

TEST(CZarvoEventTransform, InverseOfTheRowNormalisedMatrix)
{
    CZarvoEventTransform t;
    ASSERT_EQ(t.initialize(3, 3), 0);
    // Dividing each row by its diagonal, 100, gives the unit matrix below, so both must have the
    // same inverse. It is the inverse of the normalised matrix, not of the one passed in.
    const float scaled[9] = {100, 10, 10, 10, 100, 10, 10, 10, 100};
    const float unit[9] = {1, 0.1f, 0.1f, 0.1f, 1, 0.1f, 0.1f, 0.1f, 1};
    float fromScaled[9], fromUnit[9];
    ASSERT_EQ(t.invertMatrix(scaled, 3, fromScaled), 0);
    ASSERT_EQ(t.invertMatrix(unit, 3, fromUnit), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromScaled[i], fromUnit[i], 1e-6) << i;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            double product = 0;
            for (int k = 0; k < 3; ++k)
                product += double(unit[r * 3 + k]) * fromUnit[k * 3 + c];
            EXPECT_NEAR(product, r == c ? 1.0 : 0.0, 1e-6) << r << "," << c;
        }
    }

    // A matrix larger than the transform is refused.
    float big[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Size 4 exceeds the transform's 3.
    EXPECT_EQ(t.invertMatrix(big, 4, big), 1);
}

// Singular and nearly singular matrices are refused and the caller's coefficients stay as they were.
TEST(CZarvoEventTransform, SingularMatrixIsRefusedAndCoefficientsKept)
{
    CZarvoEventTransform t;
    ASSERT_EQ(t.initialize(3, 3), 0);
    // In the last matrix the second row differs from the first by one float step, so its
    // determinant is about 1.2e-7 rather than 0. A test for exactly 0 would let it through.
    const std::vector<std::vector<float>> singular = {
        {1, 2, 3, 2, 4, 6, 0, 1, 1},             // dependent rows
        {1, 0.5f, 0.25f, 1, 0.5f, 0.25f, 0, 0, 1}, // equal rows once normalised
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 1, 1.0000001f, 0, 0, 0, 1},    // singular but for float rounding
    };
    for (const std::vector<float>& matrix : singular)
    {
        // 42 stands in for the caller's data, which a refused inversion must not touch, not even
        // in part.
        std::vector<float> result(9, 42.0f);
        EXPECT_EQ(t.invertMatrix(matrix.data(), 3, result.data()), 1);
        EXPECT_EQ(result, std::vector<float>(9, 42.0f));
    }

    // A refused inverse leaves the compensation itself unchanged too.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(t.setCoefficient(i / 3, i % 3, i == 0 || i == 4 || i == 8 ? 1.0f : -0.1f), 0);
    std::vector<float> coefficients(9);
    for (int i = 0; i < 9; ++i)
        coefficients[size_t(i)] = t.coefficient(i / 3, i % 3);
    // The result buffer starts as a copy of the coefficients, the way a caller would pass values
    // it wants replaced.
    std::vector<float> result = coefficients;
    EXPECT_EQ(t.invertMatrix(singular[0].data(), 3, result.data()), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.coefficient(i / 3, i % 3), coefficients[size_t(i)]);
    EXPECT_EQ(result, coefficients);
}

namespace
{
// Gives a transform with coefficients -0.1 at row 0, column 1 and -0.2 at row 1, column 0. Both
// rows are left marked as changed, which the signal test relies on.
CZarvoEventTransform2* TwoPositions(QObject* parent)
{
    auto* t = new CZarvoEventTransform2(parent, "comp", "");
    EXPECT_EQ(t->initialize(2, 4), 0);
    t->mPositions = {0, 1};
    EXPECT_EQ(t->setCoefficient(0, 1, -0.1f), 0);
    EXPECT_EQ(t->setCoefficient(1, 0, -0.2f), 0);
    return t;
}

QString Name(int index)
{
    return QStringList{"A", "B", "C"}.value(index);
}

// A run bound to a given transform, its raw parameters named A, B and C.
class BoundRun : public TRunItem
{
public:
    explicit BoundRun(CZarvoEventTransform2* transform) : mBound(transform) {}
    CZarvoEventTransform2* eventTransform() const override { return mBound; }
    TParamInfo rawParameter(int index) const override
    {
        TParamInfo info;
        info.name = Name(index);
        return info;
    }

private:
    // Not owned: the transform must outlive the run.
    CZarvoEventTransform2* mBound;
};
} // namespace

TEST(CZarvoEventTransform2, MatrixTextAndItsParsing)
{
    QObject session;
    CZarvoEventTransform2* t = TwoPositions(&session);
    BoundRun run(t);
    // The text is the count, the names, then the matrix column by column with off-diagonal signs
    // reversed: column 0 is 1, 0.2 and column 1 is 0.1, 1.
    EXPECT_EQ(t->matrixText(&run), "2,A,B,1,0.2,0.1,1");
    CZarvoEventTransform2 other(&session, "other", "");
    BoundRun otherRun(&other);
    // A run bound to another transform gets the text for no compensation, as does a null run.
    EXPECT_EQ(t->matrixText(&otherRun), "0");
    EXPECT_EQ(t->matrixText(nullptr), "0");
    EXPECT_EQ(t->matrixText(true, Name), "2,A,B,1,0.2,0.1,1");
    EXPECT_EQ(t->matrixText(false, Name), "0");
    EXPECT_EQ(t->matrixText(true, [](int) { return QString(); }), "2,???,???,1,0.2,0.1,1");

    // Parsed back, column by column with the signs reversed, the text gives the same coefficients.
    const QStringList fields = t->matrixText(true, Name).split(',');
    const int count = fields[0].toInt();
    CZarvoEventTransform2 parsed(&session, "parsed", "");
    ASSERT_EQ(parsed.initialize(count, 4), 0);
    parsed.mPositions = {0, 1};
    for (int c = 0; c < count; ++c)
    {
        for (int r = 0; r < count; ++r)
        {
            // Skips the count and the names. For column 1, row 0 the index is 1 + 2 + 2 + 0 = 5,
            // the field 0.1, which is stored as -0.1.
            const float value = fields[1 + count + c * count + r].toFloat();
            ASSERT_EQ(parsed.setCoefficient(r, c, r == c ? value : -value), 0);
        }
    }
    // Exact equality: the text must carry enough digits to restore the same float.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parsed.coefficient(i / 2, i % 2), t->coefficient(i / 2, i % 2)) << i;
    EXPECT_EQ(parsed.matrixText(true, Name), t->matrixText(true, Name));

    // Positions need not be in index order, and a negative position writes 0.
    t->mPositions = {1, -1};
    // Only the cell at row 0, column 0 has two valid positions. The rest are 0, including the
    // diagonal cell of the negative position.
    EXPECT_EQ(t->matrixText(true, Name), "2,B,???,1,0,0,0");

    CZarvoEventTransform2 empty(&session, "empty", "");
    // Initialised but with no positions assigned, so there is nothing to write.
    ASSERT_EQ(empty.initialize(2, 2), 0);
    EXPECT_EQ(empty.matrixText(true, Name), "0");
}

TEST(CZarvoEventTransform2, IdentityPositionsAndSignals)
{
    QObject session;
    const QString id = "{0f8fad5b-d9cb-469f-a165-70867728950e}";
    CZarvoEventTransform2 named(&session, "x", id);
    EXPECT_EQ(named.uuid().toString(), id);
    CZarvoEventTransform2 fresh(&session, "x", "");
    EXPECT_FALSE(fresh.uuid().isNull());
    // Two transforms built with the same arguments still get different ids.
    EXPECT_NE(fresh.uuid(), CZarvoEventTransform2(&session, "x", "").uuid());
    EXPECT_EQ(CZarvoEventTransform2::compensationPositionOrder(), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(fresh.selectedIndex(), 0);
    EXPECT_EQ(qobject_cast<CZarvoEventTransform*>(static_cast<QObject*>(&fresh)), &fresh);
    EXPECT_EQ(qobject_cast<TXML*>(static_cast<QObject*>(&fresh)), static_cast<TXML*>(&fresh));

    fresh.mPositions = {4, 7};
    EXPECT_EQ(fresh.parameterAt(0), 4);
    EXPECT_EQ(fresh.parameterAt(1), 7);
    // Indices outside the position list give -1, the same value that marks a position without a
    // parameter.
    EXPECT_EQ(fresh.parameterAt(2), -1);
    EXPECT_EQ(fresh.parameterAt(-1), -1);

    CZarvoEventTransform2* t = TwoPositions(&session);
    QStringList heard;
    QObject::connect(t, &CZarvoEventTransform2::signalCompensationChanging, [&] { heard << "changing"; });
    QObject::connect(t, &CZarvoEventTransform2::signalCompensationChanged, [&] {
        // Reads the row mark at the moment of the signal, so the recorded text shows whether it
        // was still set then.
        heard << QString("changed %1").arg(t->isRowChanged(0));
    });
    t->slotCompensationChanging();
    EXPECT_EQ(heard, QStringList{"changing"});
    heard.clear();
    t->slotCompensationChanged();
    // The runs hear of the change while the changed rows are still marked; the marks go afterwards.
    EXPECT_EQ(heard, (QStringList{"changing", "changed 1"}));
    EXPECT_FALSE(t->isRowChanged(0));
    EXPECT_FALSE(t->isModified());
}

#ifdef ZARVO_PYTHON3
// A synthetic 3-colour run: true values spilled over by a known matrix, compensated by the inverse that
// invertMatrix computes, against numpy's inverse applied to the same observed events.
TEST(CZarvoEventTransform, SpillOverCompensationMatchesAnIndependentComputation)
{
    // Rows are the sources and columns the detectors: 0.15 of the first colour reaches the second
    // detector.
    const double spill[3][3] = {{1.0, 0.15, 0.02}, {0.08, 1.0, 0.22}, {0.01, 0.12, 1.0}};
    std::mt19937 random(7);
    std::lognormal_distribution<double> brightness(3.0, 1.5);
    const int events = 2000;
    std::vector<float> observed;
    for (int k = 0; k < events; ++k)
    {
        double truth[3];
        for (double& v : truth)
            v = k % 10 == 0 ? brightness(random) - 5.0 : brightness(random); // some negatives after compensation
        for (int d = 0; d < 3; ++d)
            observed.push_back(float(truth[0] * spill[0][d] + truth[1] * spill[1][d] + truth[2] * spill[2][d]));
    }

    Transform f(3);
    float transposed[9], inverse[9];
    // Output row r sums coefficient(r, c) times detector c, while the spill matrix is indexed
    // source first, so its transpose must be inverted. Element 1, for example, is spill[1][0] =
    // 0.08.
    for (int i = 0; i < 9; ++i)
        transposed[i] = float(spill[i % 3][i / 3]);
    ASSERT_EQ(f.t.invertMatrix(transposed, 3, inverse), 0);
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(f.t.setCoefficient(i / 3, i % 3, inverse[i]), 0);
    const std::vector<float> out = Apply(f.t, observed);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("events.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream stream(&file);
        // 17 digits are enough to restore each float exactly, so the script works on the same
        // input.
        stream.setRealNumberPrecision(17);
        stream << "3\n";
        // Written as floats, since the transform was given the matrix rounded to single precision.
        for (const auto& row : spill)
            stream << float(row[0]) << "," << float(row[1]) << "," << float(row[2]) << "\n";
        for (int k = 0; k < events; ++k)
            stream << observed[size_t(3 * k)] << "," << observed[size_t(3 * k + 1)] << "," << observed[size_t(3 * k + 2)] << "\n";
    }
    QProcess python;
    python.start(QStringLiteral(ZARVO_PYTHON3), {QStringLiteral(ZARVO_COMPENSATION_CHECK), path});
    // False after 60 seconds or when the process could not be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named 'numpy'"))
        GTEST_SKIP() << "numpy is not installed";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // One line per event. Trimming removes the final line break, which would otherwise add an
    // empty last line.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), events);
    int negatives = 0;
    for (int k = 0; k < events; ++k)
    {
        const QList<QByteArray> values = lines[k].split(',');
        ASSERT_EQ(values.size(), 6);
        // Single-precision sums lose digits relative to the event's brightest value, not to the result.
        const float* event = observed.data() + 3 * k;
        const double scale = std::max({1.0, double(std::abs(event[0])), double(std::abs(event[1])), double(std::abs(event[2]))});
        for (int i = 0; i < 3; ++i)
        {
            const double expected = values[i].toDouble();
            EXPECT_NEAR(out[size_t(6 * k + i)], expected, 1e-5 * scale) << "event " << k << " linear " << i;
            const double expectedLog = values[i + 3].toDouble();
            // An error in a value changes its logarithm by roughly the error divided by the value.
            // With scale 1000 and expected 100, the linear tolerance is 0.01 and the logarithm's
            // about 0.0001. The divisor stays at least 1, as smaller values have logarithm 0.
            EXPECT_NEAR(out[size_t(6 * k + 3 + i)], expectedLog, 1e-5 * scale / std::max(1.0, expected) + 1e-6)
                << "event " << k << " log " << i;
            // Counts expected values of exactly 0, which is what clamping leaves of negative ones.
            negatives += expected == 0.0;
        }
    }
    EXPECT_GT(negatives, 0); // the clamping was exercised
}
#endif

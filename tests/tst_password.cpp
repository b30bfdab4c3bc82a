// Stored passwords: the hashed form for new ones, clear text from old data.
#include "platform/core/password.h"

#include <QtTest>

using namespace kv;

// Seven slots cover the hashed round trip, the empty password, clear-text values kept from old
// data, how the hash marker is detected, and hashed values that are malformed.
class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashedVerifies();
    void emptyPasswordHashed();
    void clearText_data();
    void clearText();
    void isHashed_data();
    void isHashed();
    void malformedHashRefused();
};

void TestPassword::hashedVerifies()
{
    // The typed text mixes Chinese, a full-width digit and ASCII, so hashing and checking must
    // carry non-ASCII text through unchanged.
    const QString typed = QStringLiteral("密码１ab");
    const QString stored = password::hash(typed);
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(password::isHashed(stored));
    // The stored form must not hold the password readable inside it.
    QVERIFY(!stored.contains(typed));

    QVERIFY(password::verify(stored, typed));
    // Only the case of the last letter differs here, so checking against a hash is case-sensitive.
    QVERIFY(!password::verify(stored, QStringLiteral("密码１aB")));
    QVERIFY(!password::verify(stored, typed + u' '));
    // A null typed string does not count as a match for a non-empty password.
    QVERIFY(!password::verify(stored, QString()));
    // The stored text typed back is not the password it hashes.
    QVERIFY(!password::verify(stored, stored));

    // A fresh salt each time: a second hash differs and verifies as well.
    const QString again = password::hash(typed);
    QVERIFY(again != stored);
    QVERIFY(password::verify(again, typed));
}

// An empty password still goes through hashing, not the clear-text path, and a single blank is not
// taken for empty.
void TestPassword::emptyPasswordHashed()
{
    const QString stored = password::hash(QString());
    QVERIFY(password::isHashed(stored));
    QVERIFY(password::verify(stored, QString()));
    QVERIFY(!password::verify(stored, QStringLiteral(" ")));
}

// Clear-text comparison is exact: case, blanks and full-width digits all count, with no
// normalising. A null and an empty QString are equal. A value led by another argon2 variant's
// prefix is ordinary clear text and matches itself.
void TestPassword::clearText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("equal") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("case differs") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    QTest::newRow("trailing blank") << QStringLiteral("abc") << QStringLiteral("abc ") << false;
    QTest::newRow("leading blank") << QStringLiteral("abc") << QStringLiteral(" abc") << false;
    QTest::newRow("chinese") << QStringLiteral("密码") << QStringLiteral("密码") << true;
    QTest::newRow("full-width differs") << QStringLiteral("1") << QStringLiteral("１") << false;
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("absent equals empty") << QString() << QStringLiteral("") << true;
    QTest::newRow("empty stored") << QString() << QStringLiteral("a") << false;
    QTest::newRow("empty typed") << QStringLiteral("a") << QString() << false;
    QTest::newRow("other scheme is clear text") << QStringLiteral("$argon2i$x") << QStringLiteral("$argon2i$x") << true;
}

void TestPassword::clearText()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // Each row is first checked as not hashed, so the verify result comes from the clear-text
    // comparison.
    QVERIFY(!password::isHashed(stored));
    QCOMPARE(password::verify(stored, typed), matches);
}

// Only the exact lower-case prefix "$argon2id$" at the very start marks a hash; argon2i, a leading
// blank or upper case do not.
void TestPassword::isHashed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("argon2id") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$ZGlnZXN0") << true;
    QTest::newRow("clear") << QStringLiteral("secret") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other scheme") << QStringLiteral("$argon2i$v=19$m=4096,t=3,p=1$x$y") << false;
    QTest::newRow("marker not first") << QStringLiteral(" $argon2id$v=19") << false;
    QTest::newRow("marker in other case") << QStringLiteral("$ARGON2ID$v=19") << false;
}

void TestPassword::isHashed()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QCOMPARE(password::isHashed(stored), hashed);
}

// Unlike the "other scheme" row in clearText_data, this value carries the marker, so it fails even
// against its own text.
void TestPassword::malformedHashRefused()
{
    // A value with the marker is never compared as clear text.
    const QString broken = QStringLiteral("$argon2id$garbage");
    QVERIFY(!password::verify(broken, broken));
    QVERIFY(!password::verify(broken, QStringLiteral("garbage")));
    QVERIFY(!password::verify(broken, QString()));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"

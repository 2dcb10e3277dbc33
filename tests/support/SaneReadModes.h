#pragma once

#include <QStringList>
#include <QTest>

namespace filora::test {

// The ways SANE's test backend can hand out a page, as option pairs (name, value, ...): a
// cancel must work in each, since each wakes a waiting reader differently.
inline void addSaneReadModeRows()
{
    QTest::addColumn<QStringList>("options");
    // Cancel takes effect when the read returns.
    QTest::newRow("blocking reads") << QStringList();
    // Cancel wakes the wait on the device's descriptor.
    QTest::newRow("select descriptor, blocking reads") << QStringList{"select-fd", "yes"};
    QTest::newRow("select descriptor, non-blocking reads") << QStringList{"select-fd", "yes", "non-blocking", "yes"};
}

} // namespace filora::test

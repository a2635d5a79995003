#pragma once

#include <QString>
#include <QStringView>

namespace orvix {

// An address as a person reads it: the percent-escaped Windows-1251 letters and blanks of its
// query shown as they are. Only escapes that go out as the same byte again are shown so, so the
// shown address, loaded again, sends the same bytes; other ASCII escapes (%26, %3D...) stay.
QString DisplayAddress(QStringView address);

// An address typed by a person: without a scheme it gets "http://", as the old browser did.
QString TypedAddress(QStringView text);

} // namespace orvix

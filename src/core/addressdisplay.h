#pragma once

#include <QString>
#include <QStringView>

namespace orvix {

// An address as a person reads it: the percent-escaped Windows-1251 letters of its query shown
// as the letters they are. Only escapes that turn back into the same byte are shown as letters,
// so the shown address, loaded again, sends the same bytes; ASCII escapes (%26, %20...) stay.
QString DisplayAddress(QStringView address);

// An address typed by a person: without a scheme it gets "http://", as the old browser did.
QString TypedAddress(QStringView text);

} // namespace orvix

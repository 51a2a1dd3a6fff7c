// Plain text scans of markup, as the fiscal-document library reads its
// documents: the n-th element of a name, an element's value, the element
// that encloses a key, namespace and tag stripping, and the current
// date-time in ISO 8601 with the workstation's offset. The scans are
// case-sensitive and know nothing of comments, character data or entities;
// for a name they recognise "<name " (start tag with attributes), "<name>"
// (start tag without) and "</name>". Unbalanced texts give some text, never
// a hang.
#pragma once

#include <string>

#include "runtime/support/datetime.h"

namespace brevant::xkernel {

// The n-th element of the name, tags included; "" when there is none. Nested
// elements of the name are taken whole when their start tags share a form.
std::string gettoken(const std::string& text, const std::string& name, long n);
// The text between an element's start tag and its last end tag; a start tag
// with attributes leaves them and its ">" at the front.
std::string getValue(const std::string& element);
// The element of the name (start tag with attributes) that encloses the first
// occurrence of the key, `level` elements outwards (1 the innermost).
std::string getEnvToken(const std::string& text, const std::string& key, const std::string& name,
                        long level);
// The element that ends with the n-th end tag after the first occurrence of
// the key.
std::string getOutToken(const std::string& text, const std::string& key, long n);
// The element of the name that holds the n-th occurrence of the key.
std::string getNextToken(const std::string& text, const std::string& key, long n,
                         const std::string& name);
// The value in double quotes written after the key (key "b=" gives an
// attribute's value).
std::string getInToken(const std::string& text, const std::string& key);
// One more than the larger count of the name's two start-tag forms.
long getDepth(const std::string& text, const std::string& name);
std::string xCleanNS(const std::string& text, const std::string& name);
std::string xCleanPrefixes(const std::string& text);
std::string xCleanTags(const std::string& text);

// YYYY-MM-DDThh:mm:ss and the workstation's standard offset from UTC
// (daylight saving time is not applied), from the program's clock.
std::string Iso_DateString();
// The same for a given moment and standard bias in minutes (UTC minus local
// time): "-03:00" for a bias of 180. Zones ahead of UTC are written "+hh:mm"
// and half-hour zones with their minutes.
std::string iso_date_string(const DateTime& now, long bias_minutes);

}  // namespace brevant::xkernel

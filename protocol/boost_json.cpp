// Boost.JSON compiled into this library from its headers, so that no Boost library is
// linked and the web edition builds it as it is. The one place that includes it.
#include <boost/json/src.hpp>

// nlohmann::json's members, compiled once (see cmake/include/nlohmann/json.hpp).
#define SNIPDROP_JSON_INSTANCES_HERE
#include <nlohmann/json.hpp>

SNIPDROP_JSON_VALUE_INSTANCES()

// The JSON readers and writers, compiled once (see cmake/include/nlohmann/json.hpp).
#define SNIPDROP_JSON_INSTANCES_HERE
#include <nlohmann/json.hpp>

SNIPDROP_JSON_CODEC_INSTANCES(, nlohmann::json)

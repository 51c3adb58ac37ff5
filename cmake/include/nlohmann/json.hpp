// Our targets find this file for <nlohmann/json.hpp> (a system include folder of snipdrop_options,
// searched before /usr/include). It includes the library's own header and declares the
// instantiations that every translation unit using JSON would otherwise compile and optimise
// again: the JSON type we use, its readers for the inputs we parse (std::string, a char
// range, a stream) and its writer. cmake/json/*.cpp define them, once per build.
#pragma once

#include_next <nlohmann/json.hpp>

// The declarations below name the library's internal reader and writer classes, which are those
// of the 3.11 releases. With any other release the header is used as it comes (every file then
// compiles its own copies, slower but the same code).
#if NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11

// The value type itself (every member that is not a template). nlohmann::ordered_json, written
// by a few files of the analytics service only, is left to them: instantiating all of it once
// took longer than those files take to compile what they use.
#define SNIPDROP_JSON_VALUE_INSTANCES(KIND) KIND template class nlohmann::basic_json<>;

// Readers and writers of both types.
#define SNIPDROP_JSON_READER(KIND, JSON, INPUT)                                                    \
  KIND template class nlohmann::detail::lexer<JSON, INPUT>;                                        \
  KIND template class nlohmann::detail::parser<JSON, INPUT>;
#define SNIPDROP_JSON_CODEC_INSTANCES(KIND, JSON)                                                  \
  KIND template class nlohmann::detail::serializer<JSON>;                                          \
  KIND template class nlohmann::detail::json_sax_dom_parser<JSON>;                                 \
  KIND template class nlohmann::detail::json_sax_dom_callback_parser<JSON>;                        \
  SNIPDROP_JSON_READER(KIND, JSON, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>) \
  SNIPDROP_JSON_READER(KIND, JSON, nlohmann::detail::iterator_input_adapter<const char*>)          \
  SNIPDROP_JSON_READER(KIND, JSON, nlohmann::detail::input_stream_adapter)

#ifndef SNIPDROP_JSON_INSTANCES_HERE
SNIPDROP_JSON_VALUE_INSTANCES(extern)
SNIPDROP_JSON_CODEC_INSTANCES(extern, nlohmann::json)
#endif
#else
#define SNIPDROP_JSON_VALUE_INSTANCES(KIND)
#define SNIPDROP_JSON_CODEC_INSTANCES(KIND, JSON)
#endif

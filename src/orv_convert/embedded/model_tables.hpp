// Decoders of the DOS executable's model table: 466 model numbers, each a pointer to a
// descriptor that points in turn to the model's command program, vertex records, normal
// records and collision stream. Per model: the descriptor lookup and words, the 20-byte
// model record, the command program (cut out by the declared model table), the vertex and
// normal records, the collision stream and the far-object dot record; for the whole table:
// the far-object dot tables, the dot size tables and the model names. Each proves what it
// reads with the model renderer's own readers.
#pragma once

#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/declared_models.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_convert::embedded {

struct DescriptorLookup {
    DataSection section;
    std::uint64_t descriptor_offset = 0;  // file offset of the descriptor
};

struct DescriptorWords {
    std::uint32_t model = 0;
    std::uint32_t vertex_count = 0;  // +8
    std::uint32_t normal_count = 0;  // +16
    std::uint32_t scale = 0;         // +20
    std::uint32_t word24 = 0;
    std::uint32_t word28 = 0;
};

inline constexpr std::size_t kModelRecordBytes = 20;
using ModelRecord = std::array<std::uint8_t, kModelRecordBytes>;

struct CommandBytes {
    std::vector<std::uint8_t> bytes;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t program_offset = 0;
    std::uint32_t vertex_count = 0;
};

struct VertexRecords {
    std::vector<std::uint8_t> bytes;
    std::uint64_t descriptor_offset = 0;
    std::uint64_t offset = 0;
    std::uint32_t model = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
};

struct NormalRecords {
    std::vector<std::uint8_t> bytes;      // empty for 0 or 2 normals
    std::uint64_t descriptor_offset = 0;
    std::uint64_t offset = 0;             // 0 when empty
    std::uint32_t vertex_count = 0;
    std::uint32_t normal_count = 0;
};

struct CollisionStream {
    std::vector<std::uint8_t> bytes;  // the lead, then the stream up to its ending zero byte
    std::uint32_t lead = 0;           // bytes before the stream proper
};

inline constexpr std::size_t kObjectDotRecordBytes = 8;
using ObjectDotRecord = std::array<std::uint8_t, kObjectDotRecordBytes>;

struct ModelNames {
    std::vector<std::uint8_t> bytes;  // each name with its zero byte
    std::uint64_t source_offset = 0;
    std::uint32_t count = 0;
};

orv_core::Result<DescriptorLookup> model_descriptor(Bytes exe, std::uint32_t models, std::uint32_t model);
orv_core::Result<DescriptorWords> decode_model_descriptor(Bytes exe, std::uint32_t models, std::uint32_t model);
orv_core::Result<ModelRecord> decode_model_record(Bytes exe, std::uint32_t models, std::uint32_t model);
// A command program is cut out only where the model's descriptor matches its row of
// `declared`.
orv_core::Result<CommandBytes> model_command_bytes(Bytes exe, std::uint32_t models, std::uint32_t model,
                                                  const DeclaredModels& declared = kDeclaredModels);
orv_core::Result<CommandBytes> decode_model_commands(Bytes exe, std::uint32_t models, std::uint32_t model,
                                                     const DeclaredModels& declared = kDeclaredModels);
orv_core::Result<VertexRecords> decode_model_vertices(Bytes exe, std::uint32_t models, std::uint32_t model);
orv_core::Result<NormalRecords> decode_model_normals(Bytes exe, std::uint32_t models, std::uint32_t model);
// None when the model has no collision stream.
orv_core::Result<std::optional<CollisionStream>> decode_model_collision(Bytes exe, std::uint32_t models,
                                                                       std::uint32_t model);
orv_core::Result<ObjectDotRecord> decode_model_object_dot(Bytes exe, std::uint32_t models, std::uint32_t model);
orv_core::Result<EmbeddedTable> decode_object_dot_tables(Bytes exe, std::uint32_t first, std::uint32_t second,
                                                         std::span<const ObjectDotRecord> records);
orv_core::Result<EmbeddedTable> decode_dot_tables(Bytes exe, std::uint32_t dot_tables);
orv_core::Result<ModelNames> decode_model_names(Bytes exe, std::uint32_t model_names);

// A word among the first 24 bytes of a looked-up descriptor (which the lookup has mapped).
std::uint32_t mapped_word(Bytes exe, const DescriptorLookup& lookup, std::uint64_t field);

// The RVA of a looked-up descriptor: the section's RVA plus its distance from the start of
// the section's file data.
orv_core::Result<std::uint32_t> descriptor_rva(const DescriptorLookup& lookup);

}  // namespace orv_convert::embedded

#pragma once
// HeadDefs: the fixed catalogue of the eighteen kinds of head. Index 0 is the rare special head; the spawner draws
// the others from indices 1 to 17. A head's id builds its asset paths ("Heads/" + id, "SFX/" + id + "-shout"),
// its scene object's name ("Head_" + id) and the keys of its juice colour and material.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace trw {

class HeadDefs {
public:
    // One kind of head, held and passed by value.
    struct Def {
        std::string Id;
        std::string NameKey;    // string-table key of the display name
        std::string SloganKey;  // string-table key of the slogan shown when the head is cut
        bool IsRuvo = false;    // the special head
        int32_t Points = 0;     // points scored when the head is cut

        Def() = default;
        Def(std::string id, std::string nameKey, std::string sloganKey, bool isRuvo, int32_t points)
            : Id(std::move(id)),
              NameKey(std::move(nameKey)),
              SloganKey(std::move(sloganKey)),
              IsRuvo(isRuvo),
              Points(points) {}

        bool operator==(const Def&) const = default;
    };

    static constexpr int Count = 18;
    static constexpr int RuvoIndex = 0;      // the special head
    static constexpr int FallbackIndex = 2;  // what Find gives for an unknown id ("hobrun")

    // The catalogue, built on first use; nothing writes to it afterwards.
    static const std::array<Def, Count>& All();

    // A copy of the first record whose Id equals id (exact byte comparison); the record at FallbackIndex when
    // none does. Never fails.
    static Def Find(std::string_view id);

    HeadDefs() = delete;
};

}  // namespace trw

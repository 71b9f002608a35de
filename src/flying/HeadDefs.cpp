#include "flying/HeadDefs.h"

namespace trw {

namespace {

// The order matters: index 0 is the special head, indices 1..17 the ones the spawner draws at random.
constexpr const char* Ids[HeadDefs::Count] = {"ruvo",  "demla", "hobrun", "corvath",  "ostravin", "fonwi",
                                              "murto", "gurno", "ufrid",  "kesh",     "fasquel",  "abrix",
                                              "palik", "jelko", "wardu",  "tazmerel", "bilzo",    "nebrosk"};

std::array<HeadDefs::Def, HeadDefs::Count> Build() {
    std::array<HeadDefs::Def, HeadDefs::Count> all;
    for (int i = 0; i < HeadDefs::Count; ++i) {
        const std::string id = Ids[i];
        // The special head and demla cry out ("boom_"); every other head calls out its name ("shout_").
        const bool boom = i <= 1;
        const bool ruvo = i == HeadDefs::RuvoIndex;
        all[static_cast<size_t>(i)] =
            HeadDefs::Def(id, "nm_" + id, (boom ? "boom_" : "shout_") + id, ruvo, ruvo ? 50 : 1);
    }
    return all;
}

}  // namespace

const std::array<HeadDefs::Def, HeadDefs::Count>& HeadDefs::All() {
    static const std::array<Def, Count> all = Build();
    return all;
}

HeadDefs::Def HeadDefs::Find(std::string_view id) {
    const auto& all = All();
    for (const Def& d : all)
        if (d.Id == id) return d;
    return all[FallbackIndex];
}

}  // namespace trw

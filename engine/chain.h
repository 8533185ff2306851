// Ownership chains and the label index of a declaration chain, shared by
// both engine versions: each has a Script class of its own, but both chain
// their declarations through `prev` and their plug-ins through `next`.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <unordered_map>

#include "fatal.h"

// Deletes the older members of an ownership chain one by one, newest first,
// each with its link cleared before it goes, so that a chain of any length
// (a long scene, a switch with many absent entries) needs no deeper stack
// than one member's own destructor.
template <class Node>
void delete_Older(Node* older, Node* Node::*link)
{
    while (older) {
        Node* n = older;
        older = n->*link;
        n->*link = nullptr;
        delete n;
    }
}

// The newest declaration of each label of one chain. A declaration keeps
// its place in the chain (`order`, 0 for the oldest) and the declaration of
// the same label before it (`same`), so a lookup from an older declaration
// steps back past the newer ones of its label without walking the chain.
// The chain's oldest declaration makes the index and frees it; deleting a
// chain newest first frees it last.
template <class Decl>
class LabelIndex {
public:
    // Enters `d`, whose `label`, `prev` and `order` are set, as the newest
    // declaration of its label. A chain's first declaration makes the index.
    static LabelIndex* enter(Decl* d)
    {
        LabelIndex* index = d->prev ? d->prev->labels : new (std::nothrow) LabelIndex;
        if (!index) out_Of_Memory();
        bool entered = true;
        try {
            Decl*& newest = index->newest[d->label];
            d->same = newest;
            newest = d;
        } catch (const std::bad_alloc&) {
            entered = false;
        }
        if (!entered) out_Of_Memory();
        return index;
    }

    // The declaration of `label` that a lookup starting at `from` finds:
    // the newest one that is not newer than `from`; null when none is.
    static Decl* find(const Decl* from, const char* label)
    {
        auto at = from->labels->newest.find(label);
        if (at == from->labels->newest.end()) return nullptr;
        Decl* d = at->second;
        while (d && d->order > from->order) d = d->same;
        return d;
    }

private:
    // Keys point at the declarations' own labels, which live as long as the
    // chain; the index goes last and never reads them while it goes.
    std::unordered_map<std::string_view, Decl*> newest;

    [[noreturn]] static void out_Of_Memory() { plg_Fatal("out of memory"); }
};

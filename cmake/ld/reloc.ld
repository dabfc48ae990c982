/* Part of the installer's layouts (qarn-stub.ld, qarn-stub-rdata-last.ld): the base
   relocations, last. */
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }

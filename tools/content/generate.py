#!/usr/bin/env python3
"""Writes the game's content under assets/: the main scene, the prefabs, the level templates, the
translation tables and the language images."""
import flags
import levels
import prefabs
import scene
import translations

if __name__ == "__main__":
    prefabs.write_all()
    scene.write_all()
    levels.write_all()
    translations.write_all()
    flags.write_all()

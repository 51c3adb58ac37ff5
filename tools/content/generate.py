#!/usr/bin/env python3
"""Writes the game's content under assets/: the main scene, the prefabs and the level templates."""
import levels
import prefabs
import scene

if __name__ == "__main__":
    prefabs.write_all()
    scene.write_all()
    levels.write_all()

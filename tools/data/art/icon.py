#!/usr/bin/python3
"""Draws the 64 x 64 desktop icon: a missile arc over a dark globe, in PC colours."""
from PIL import Image, ImageDraw
import sys

BLACK, BLUE, GREEN, CYAN, RED, YELLOW, WHITE = (
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (85, 255, 255), (255, 85, 85), (255, 255, 85),
    (255, 255, 255))

image = Image.new("RGB", (64, 64), BLACK)
draw = ImageDraw.Draw(image)
draw.ellipse((6, 22, 58, 74), fill=BLUE)
draw.polygon([(14, 40), (24, 34), (30, 44), (20, 52)], fill=GREEN)
draw.polygon([(36, 32), (48, 36), (50, 48), (40, 46)], fill=GREEN)
draw.arc((8, 6, 56, 54), 200, 340, fill=CYAN, width=2)
draw.arc((12, 12, 52, 50), 190, 300, fill=RED, width=2)
draw.ellipse((46, 14, 56, 24), fill=YELLOW)
draw.ellipse((49, 17, 53, 21), fill=WHITE)
image.save(sys.argv[1] if len(sys.argv) > 1 else "packaging/skarnfeld.png")

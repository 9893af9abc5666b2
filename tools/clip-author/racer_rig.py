"""Writes the racer rig: content/prefabs/racer.prefab.json (bones, primitive meshes, ten skins as
head/body pairs), its materials, the player and opponent model prefabs with their skin changers,
the third-person and first-generation model prefabs and the gallery demo scene.
Run it from anywhere: python3 tools/clip-author/racer_rig.py"""
import json, os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content')
MAT = 'prefabs/racer/materials'

colors = {
  'pants': '#2E4A7D', 'sleeve': '#EDEDED', 'glove': '#FFFFFF', 'shoe': '#F77F00', 'skin': '#F2C6A0',
  'eye': '#1B1B1F', 'white': '#FFFFFF',
  'sunny': '#FFD23F', 'cap': '#FF8C1A', 'bunny': '#FF8FB8', 'bunnyInner': '#FFE3EE',
  'racer': '#E63946', 'visor': '#14213D', 'frog': '#5DBB63', 'bear': '#9C6B3C', 'bearLight': '#D9B38C',
  'robot': '#9AA5B1', 'panel': '#3DD6F5', 'antennaTip': '#FF3B30', 'ninja': '#2B2D42', 'band': '#D62828',
  'chef': '#F5F5F5', 'penguin': '#1D1F2B', 'beak': '#FFA62B', 'alien': '#8E6CEF', 'alienHead': '#A8E05F',
}

def write(path, data, compact=False):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w') as f:
        json.dump(data, f, indent=2)
        f.write('\n')

for name, c in colors.items():
    write(f'{MAT}/{name}.asset.json', {'type': 'engine.Material', 'fields': {'_color': c}})

def mesh(name, shape, pos, scale, mat, rot=None):
    o = {'name': name, 'position': pos, 'scale': scale,
         'components': [{'type': 'engine.MeshRenderer',
                         'fields': {'_mesh': shape, '_material': {'asset': f'{MAT}/{mat}.asset.json'}}}]}
    if rot:
        o['rotation'] = rot
    return o

def bone(name, pos, children=(), meshes=()):
    o = {'name': name, 'position': pos}
    kids = list(meshes) + list(children)
    if kids:
        o['children'] = kids
    return o

def eyes(y=0.22, z=0.19, x=0.08, size=0.07):
    return [mesh('LeftEye', 'Sphere', [-x, y, z], [size, size * 1.3, size * 0.6], 'eye'),
            mesh('RightEye', 'Sphere', [x, y, z], [size, size * 1.3, size * 0.6], 'eye')]

def ball(color, scale=(0.44, 0.42, 0.42)):
    return mesh('Face', 'Sphere', [0, 0.2, 0], list(scale), color)

def torso(color):
    return mesh('Torso', 'Capsule', [0, -0.1, 0], [0.46, 0.27, 0.34], color)

# Each skin: (name, head parts, body parts). Heads sit on the Head bone, bodies on the Chest bone.
skins = [
  ('Sunny', [ball('sunny'), *eyes(),
             mesh('CapDome', 'Sphere', [0, 0.3, -0.01], [0.47, 0.3, 0.47], 'cap'),
             mesh('CapBrim', 'Cube', [0, 0.31, 0.2], [0.32, 0.03, 0.22], 'cap')],
            [torso('sunny')]),
  ('Bunny', [ball('bunny'), *eyes(),
             mesh('LeftEar', 'Capsule', [-0.1, 0.52, -0.02], [0.1, 0.17, 0.05], 'bunny', [0, 0, 12]),
             mesh('RightEar', 'Capsule', [0.1, 0.52, -0.02], [0.1, 0.17, 0.05], 'bunny', [0, 0, -12]),
             mesh('LeftEarInner', 'Capsule', [-0.1, 0.52, 0.005], [0.05, 0.12, 0.02], 'bunnyInner', [0, 0, 12]),
             mesh('RightEarInner', 'Capsule', [0.1, 0.52, 0.005], [0.05, 0.12, 0.02], 'bunnyInner', [0, 0, -12]),
             mesh('Tooth', 'Cube', [0, 0.1, 0.2], [0.06, 0.05, 0.02], 'white')],
            [torso('bunny'), mesh('Tail', 'Sphere', [0, -0.3, -0.17], [0.12, 0.12, 0.12], 'bunnyInner')]),
  ('Racer', [mesh('Helmet', 'Sphere', [0, 0.21, -0.01], [0.49, 0.47, 0.48], 'racer'),
             mesh('Visor', 'Cube', [0, 0.22, 0.19], [0.34, 0.13, 0.1], 'visor'),
             mesh('HelmetStripe', 'Cube', [0, 0.33, 0], [0.08, 0.25, 0.49], 'white')],
            [torso('racer'), mesh('Stripe', 'Cube', [0, -0.08, 0.0], [0.1, 0.5, 0.355], 'white'),
             mesh('Number', 'Cylinder', [0, 0.02, 0.17], [0.14, 0.01, 0.14], 'white', [90, 0, 0])]),
  ('Froggy', [mesh('Face', 'Sphere', [0, 0.18, 0], [0.5, 0.36, 0.44], 'frog'),
              mesh('LeftBulb', 'Sphere', [-0.11, 0.34, 0.07], [0.17, 0.17, 0.17], 'white'),
              mesh('RightBulb', 'Sphere', [0.11, 0.34, 0.07], [0.17, 0.17, 0.17], 'white'),
              mesh('LeftPupil', 'Sphere', [-0.11, 0.35, 0.15], [0.07, 0.08, 0.04], 'eye'),
              mesh('RightPupil', 'Sphere', [0.11, 0.35, 0.15], [0.07, 0.08, 0.04], 'eye'),
              mesh('Mouth', 'Cube', [0, 0.11, 0.2], [0.22, 0.02, 0.04], 'eye')],
             [torso('frog'), mesh('Belly', 'Sphere', [0, -0.14, 0.14], [0.3, 0.32, 0.1], 'sunny')]),
  ('Bear', [ball('bear'), *eyes(y=0.25),
            mesh('LeftEar', 'Sphere', [-0.16, 0.39, 0], [0.14, 0.14, 0.08], 'bear'),
            mesh('RightEar', 'Sphere', [0.16, 0.39, 0], [0.14, 0.14, 0.08], 'bear'),
            mesh('Muzzle', 'Sphere', [0, 0.14, 0.19], [0.18, 0.12, 0.1], 'bearLight'),
            mesh('Nose', 'Sphere', [0, 0.17, 0.24], [0.06, 0.04, 0.04], 'eye')],
           [torso('bear'), mesh('Belly', 'Sphere', [0, -0.12, 0.14], [0.3, 0.32, 0.1], 'bearLight')]),
  ('Robot', [mesh('Box', 'Cube', [0, 0.2, 0], [0.4, 0.36, 0.36], 'robot'),
             mesh('LeftEye', 'Cube', [-0.09, 0.23, 0.18], [0.08, 0.05, 0.02], 'panel'),
             mesh('RightEye', 'Cube', [0.09, 0.23, 0.18], [0.08, 0.05, 0.02], 'panel'),
             mesh('Grille', 'Cube', [0, 0.1, 0.18], [0.2, 0.04, 0.02], 'visor'),
             mesh('Antenna', 'Cylinder', [0, 0.44, 0], [0.03, 0.06, 0.03], 'robot'),
             mesh('AntennaTip', 'Sphere', [0, 0.52, 0], [0.08, 0.08, 0.08], 'antennaTip')],
            [mesh('Torso', 'Cube', [0, -0.08, 0], [0.44, 0.5, 0.32], 'robot'),
             mesh('Panel', 'Cube', [0, -0.02, 0.16], [0.22, 0.18, 0.02], 'panel'),
             mesh('Button', 'Sphere', [0.12, -0.2, 0.16], [0.06, 0.06, 0.03], 'antennaTip')]),
  ('Ninja', [ball('ninja'), mesh('Slit', 'Cube', [0, 0.22, 0.18], [0.28, 0.08, 0.1], 'skin'),
             *eyes(y=0.22, z=0.22, size=0.05),
             mesh('Headband', 'Cylinder', [0, 0.3, 0], [0.45, 0.03, 0.44], 'band'),
             mesh('Knot', 'Cube', [0, 0.3, -0.22], [0.06, 0.1, 0.04], 'band', [0, 0, 20])],
            [torso('ninja'), mesh('Belt', 'Cylinder', [0, -0.26, 0], [0.48, 0.03, 0.36], 'band')]),
  ('Chef', [ball('skin'), *eyes(),
            mesh('Moustache', 'Capsule', [0, 0.12, 0.2], [0.05, 0.1, 0.04], 'eye', [0, 0, 90]),
            mesh('HatBand', 'Cylinder', [0, 0.42, 0], [0.32, 0.07, 0.32], 'chef'),
            mesh('HatPuff', 'Sphere', [0, 0.6, 0], [0.42, 0.3, 0.42], 'chef')],
           [torso('chef'), mesh('Button1', 'Sphere', [0, 0.02, 0.17], [0.04, 0.04, 0.02], 'eye'),
            mesh('Button2', 'Sphere', [0, -0.1, 0.17], [0.04, 0.04, 0.02], 'eye'),
            mesh('Scarf', 'Cylinder', [0, 0.15, 0], [0.3, 0.03, 0.26], 'band')]),
  ('Penguin', [ball('penguin'), mesh('FacePatch', 'Sphere', [0, 0.18, 0.15], [0.32, 0.26, 0.12], 'white'),
               *eyes(y=0.24, z=0.21, size=0.05),
               mesh('Beak', 'Cube', [0, 0.16, 0.24], [0.09, 0.05, 0.1], 'beak')],
              [torso('penguin'), mesh('Belly', 'Sphere', [0, -0.1, 0.13], [0.34, 0.42, 0.12], 'white')]),
  ('Alien', [mesh('Face', 'Sphere', [0, 0.22, 0], [0.42, 0.48, 0.4], 'alienHead'),
             mesh('LeftEye', 'Sphere', [-0.09, 0.24, 0.17], [0.12, 0.17, 0.05], 'eye', [0, 0, -25]),
             mesh('RightEye', 'Sphere', [0.09, 0.24, 0.17], [0.12, 0.17, 0.05], 'eye', [0, 0, 25]),
             mesh('LeftAntenna', 'Cylinder', [-0.1, 0.5, 0], [0.02, 0.08, 0.02], 'alienHead', [0, 0, 20]),
             mesh('RightAntenna', 'Cylinder', [0.1, 0.5, 0], [0.02, 0.08, 0.02], 'alienHead', [0, 0, -20]),
             mesh('LeftBobble', 'Sphere', [-0.13, 0.58, 0], [0.07, 0.07, 0.07], 'alien'),
             mesh('RightBobble', 'Sphere', [0.13, 0.58, 0], [0.07, 0.07, 0.07], 'alien')],
            [torso('alien'), mesh('Collar', 'Cylinder', [0, 0.14, 0], [0.32, 0.03, 0.27], 'alienHead')]),
]

def skin_objects(part):
    out = []
    for i, (name, head, body) in enumerate(skins):
        o = {'name': f'Skin{i}{part}', 'active': i == 0, 'children': head if part == 'Head' else body}
        out.append(o)
    return out

def arm(side, sx):
    return bone(f'{side}Shoulder', [0.17 * sx, 0.12, 0], [
        bone(f'{side}UpperArm', [0.07 * sx, 0, 0], [
            bone(f'{side}LowerArm', [0, -0.26, 0], [
                bone(f'{side}Hand', [0, -0.24, 0], meshes=[mesh('Glove', 'Sphere', [0, -0.05, 0], [0.13, 0.13, 0.13], 'glove')])
            ], meshes=[mesh('Forearm', 'Capsule', [0, -0.12, 0], [0.1, 0.12, 0.1], 'sleeve')])
        ], meshes=[mesh('Arm', 'Capsule', [0, -0.13, 0], [0.11, 0.13, 0.11], 'sleeve')])
    ], meshes=[mesh('Shoulder', 'Sphere', [0.02 * sx, 0, 0], [0.13, 0.13, 0.13], 'sleeve')])

def leg(side, sx):
    return bone(f'{side}UpperLeg', [0.1 * sx, -0.05, 0], [
        bone(f'{side}LowerLeg', [0, -0.3, 0], [
            bone(f'{side}Foot', [0, -0.3, 0], meshes=[mesh('Shoe', 'Cube', [0, -0.055, 0.05], [0.15, 0.09, 0.25], 'shoe')])
        ], meshes=[mesh('Shin', 'Capsule', [0, -0.15, 0], [0.13, 0.15, 0.13], 'pants')])
    ], meshes=[mesh('Thigh', 'Capsule', [0, -0.15, 0], [0.15, 0.15, 0.15], 'pants')])

hips = bone('Hips', [0, 0.75, 0], [
    bone('Spine', [0, 0.1, 0], [
        bone('Chest', [0, 0.2, 0], [
            bone('Neck', [0, 0.2, 0], [
                bone('Head', [0, 0.08, 0], skin_objects('Head'))
            ], meshes=[mesh('NeckMesh', 'Cylinder', [0, 0.04, 0], [0.13, 0.05, 0.13], 'skin')]),
            arm('Left', -1), arm('Right', 1),
            *skin_objects('Body')
        ])
    ]),
    leg('Left', -1), leg('Right', 1)
], meshes=[mesh('Pelvis', 'Sphere', [0, -0.02, 0], [0.37, 0.24, 0.28], 'pants')])

FOOT = 'Hips/{0}UpperLeg/{0}LowerLeg/{0}Foot'


def racer_animator(model_id):
    """The racer animator on the model whose object id is `model_id`, with its feet."""
    return {'type': 'engine.Animator', 'fields': {
        '_controller': {'asset': 'anim/racer.controller.json'},
        '_leftFoot': {'ref': f'{model_id}/' + FOOT.format('Left')},
        '_rightFoot': {'ref': f'{model_id}/' + FOOT.format('Right')}}}


racer = {'object': {
    'id': 'racer', 'name': 'Racer',
    'components': [
        racer_animator('racer'),
        {'type': 'Rework.CharacterAnimationEvents'},
        {'type': 'Rework.CharacterAnimator', 'fields': {'_animator': {'ref': 'racer'}, '_animationEvents': {'ref': 'racer'}}},
    ],
    'children': [hips]}}
write('prefabs/racer.prefab.json', racer)

# The third-person character's model: the same rig under the third-person animator, with biped IK
# for the wall-run upright pull. The scene points `characterController` at its controller.
ARM = 'Hips/Spine/Chest/{0}Shoulder/{0}UpperArm'
def ik_bones(side):
    arm = 'model/' + ARM.format(side)
    return {f'_{side.lower()}UpperArm': {'ref': arm}, f'_{side.lower()}Forearm': {'ref': f'{arm}/{side}LowerArm'},
            f'_{side.lower()}Hand': {'ref': f'{arm}/{side}LowerArm/{side}Hand'}}
ik = {'_body': {'ref': 'model/Hips'}}
ik.update(ik_bones('Left'))
ik.update(ik_bones('Right'))
write('prefabs/thirdperson-model.prefab.json', {'object': {
    'id': 'model', 'name': 'ThirdPersonModel',
    'components': [
        {'type': 'engine.Animator', 'fields': {
            '_controller': {'asset': 'anim/thirdperson.controller.json'},
            '_leftFoot': {'ref': 'model/' + FOOT.format('Left')},
            '_rightFoot': {'ref': 'model/' + FOOT.format('Right')}}},
        {'type': 'engine.BodyIK', 'fields': ik},
        {'type': 'MyCharAnimIK'},
    ],
    'children': [hips]}})

HEAD = 'Hips/Spine/Chest/Neck/Head/Skin{}Head'
BODY = 'Hips/Spine/Chest/Skin{}Body'

def skin_lists(model_id, order):
    return {'_heads': [{'ref': f'{model_id}/' + HEAD.format(i)} for i in order],
            '_bodys': [{'ref': f'{model_id}/' + BODY.format(i)} for i in order]}

# The first-generation racer's models: the rig under the racer animator, relaying the get-up
# event to its character; the opponents' with a random skin, the player's with the worn one.
legacy_random = {'_randomizeAtStart': True, '_randomizeLimit': len(skins)}
for path, component, extra in (('prefabs/racer-legacy.prefab.json', 'EnemySkinChanger', legacy_random),
                               ('prefabs/racer-legacy-player.prefab.json', 'PlayerSkinChanger', {})):
    legacy_skins = skin_lists('model', range(len(skins)))
    legacy_skins.update(extra)
    write(path, {'object': {
        'id': 'model', 'name': 'Racer',
        'components': [
            racer_animator('model'),
            {'type': 'AvatarAnimationsEventListener'},
            {'type': component, 'fields': legacy_skins},
        ],
        'children': [hips]}})

for kind, component, extra in (('player', 'PlayerSkinChanger', {}), ('enemy', 'EnemySkinChanger', {})):
    fields = skin_lists('model', range(len(skins)))
    fields.update(extra)
    write(f'prefabs/racer-{kind}.prefab.json', {'object': {
        'id': 'root', 'name': 'RacerModel',
        'components': [{'type': component, 'fields': fields}],
        'children': [{'prefab': 'prefabs/racer.prefab.json', 'id': 'model', 'name': 'Racer'}]}})

# The gallery: every skin side by side, cycling through the racer states.
objects = [
    {'id': 'settings', 'name': 'RenderSettings', 'components': [{'type': 'engine.RenderSettings'}]},
    {'id': 'sun', 'name': 'Sun', 'rotation': [50, -30, 0], 'components': [{'type': 'engine.Light'}]},
    {'id': 'camera', 'name': 'Camera', 'position': [0, 2.6, -9.5], 'rotation': [10, 0, 0],
     'components': [{'type': 'engine.Camera', 'fields': {'_fieldOfView': 55}}]},
    {'id': 'floor', 'name': 'Floor', 'position': [0, 0, 1], 'scale': [0.8, 1, 0.6],
     'components': [{'type': 'engine.MeshRenderer', 'fields': {'_mesh': 'Plane', '_material': {'asset': f'{MAT}/sleeve.asset.json'}}}]},
]
n = len(skins)
for i, (name, _, _) in enumerate(skins):
    order = [i] + [k for k in range(n) if k != i]
    fields = skin_lists(f'model{i}', order)
    fields.update({'_randomizeAtStart': True, '_randomizeLimit': 1})
    objects.append({
        'id': f'racer{i}', 'name': f'Gallery{name}', 'position': [(i % 5 - 2) * 1.05 + (0.5 if i >= 5 else 0), 0, 2.0 * (i // 5)], 'rotation': [0, 180, 0],
        'components': [{'type': 'EnemySkinChanger', 'fields': fields}],
        'children': [{'prefab': 'prefabs/racer.prefab.json', 'id': f'model{i}', 'name': 'Racer',
                      'overrides': {'engine.Animator': {'_controller': {'asset': 'anim/gallery.controller.json'}}}}]})
write('scenes/demo/gallery.scene.json', {'objects': objects})
print('ok', n, 'skins')

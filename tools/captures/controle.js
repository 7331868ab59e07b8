// Contrôle d'une série de captures : aucune page vide, aucune image en double. Chaque image est lue
// dans le navigateur (canevas) : l'écart type de la luminance et la part de la couleur dominante de
// son contenu, et une empreinte de 16 × 16 gris qui sert à comparer les images entre elles. Dans une
// capture pleine page (1440 px de large), le contenu est ce qui est à droite du menu et sous la barre
// des outils : une page dont seuls le menu et la barre s'affichent est vide.
'use strict';

// Analyse d'une image (octets JPEG ou PNG) dans une page Playwright déjà ouverte.
async function analyser(page, octets, type = 'image/jpeg') {
  const adresse = 'data:' + type + ';base64,' + Buffer.from(octets).toString('base64');
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const toile = document.createElement('canvas');
    toile.width = img.naturalWidth;
    toile.height = img.naturalHeight;
    const ctx = toile.getContext('2d', { willReadFrequently: true });
    ctx.drawImage(img, 0, 0);
    const plein = toile.width === 1440;
    const x0 = plein ? 260 : 0;
    const y0 = plein ? 90 : 0;
    const { data } = ctx.getImageData(x0, y0, toile.width - x0, toile.height - y0);
    let somme = 0;
    let carres = 0;
    const couleurs = new Map();
    const n = data.length / 4;
    for (let i = 0; i < data.length; i += 4) {
      const l = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      somme += l;
      carres += l * l;
      const c = (data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | (data[i + 2] >> 4);
      couleurs.set(c, (couleurs.get(c) || 0) + 1);
    }
    const moyenne = somme / n;
    const petite = document.createElement('canvas');
    petite.width = 16;
    petite.height = 16;
    const p = petite.getContext('2d', { willReadFrequently: true });
    p.drawImage(img, 0, 0, 16, 16);
    const mini = p.getImageData(0, 0, 16, 16).data;
    const empreinte = [];
    for (let i = 0; i < mini.length; i += 4) empreinte.push(Math.round(0.299 * mini[i] + 0.587 * mini[i + 1] + 0.114 * mini[i + 2]));
    return {
      largeur: toile.width, hauteur: toile.height,
      ecart: Math.sqrt(Math.max(0, carres / n - moyenne * moyenne)),
      dominante: Math.max(...couleurs.values()) / n,
      empreinte,
    };
  }, adresse);
}

// Une page presque unie : peu de contraste, ou une seule couleur sur presque toute la surface.
function estVide(a) {
  return a.ecart < 8 || a.dominante > 0.985;
}

// Écart moyen entre deux empreintes (0 : images identiques à cette échelle).
function distance(a, b) {
  let d = 0;
  for (let i = 0; i < a.empreinte.length; i++) d += Math.abs(a.empreinte[i] - b.empreinte[i]);
  return d / a.empreinte.length;
}

// Lève en nommant les images vides et les paires trop semblables ; « resultats » : { nom: analyse }.
function verifierSerie(resultats, seuilDouble = 1.5) {
  const fautes = [];
  const noms = Object.keys(resultats);
  for (const nom of noms) {
    if (estVide(resultats[nom])) fautes.push(nom + ' : image presque vide (écart ' + resultats[nom].ecart.toFixed(1) + ')');
  }
  for (let i = 0; i < noms.length; i++) {
    for (let j = i + 1; j < noms.length; j++) {
      const a = resultats[noms[i]];
      const b = resultats[noms[j]];
      if (a.largeur === b.largeur && a.hauteur === b.hauteur && distance(a, b) < seuilDouble) {
        fautes.push(noms[i] + ' et ' + noms[j] + ' : la même image');
      }
    }
  }
  if (fautes.length) throw new Error('captures refusées :\n  ' + fautes.join('\n  '));
}

module.exports = { analyser, estVide, distance, verifierSerie };
